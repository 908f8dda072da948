# How late the nodes of the output's graph ran, cycle by cycle, from pw-profiler (developer tool;
# tools/churn_gaps.sh runs it). Reads first pw-profiler's messages, for the names of the nodes in the order
# it logs them, then its log, one line per cycle: four columns for the driver (the last is the cycle in
# microseconds), then eight for each node (id; when it was signalled, woke and finished, in microseconds
# after the driver's signal; two durations; its state, 3 when it finished; one more).
#
# A node woke late when its thread ran more than a quarter cycle after the node was signalled (the
# machine did not run it: other work, or, in a virtual machine, a processor the host did not run), and
# ran long when its processing took more than a quarter cycle (its own work). The engine's nodes are
# kvor_sound_eq...; the test's are its player, its recorder and the players that come and go. An engine
# node woke late alone when no node of the test woke late in that cycle or the two before.
#
# Prints one line: "N cycles: the test's nodes woke late in M; the engine's nodes woke late in W (alone
# in A), ran long in R, did not finish in U".
BEGIN { FS = "\t" }
FILENAME == ARGV[1] {
    if (match($0, /logging follower [0-9]+ \("[^"]*"\)/)) {
        node = substr($0, RSTART, RLENGTH)
        sub(/^[^"]*"/, "", node)
        sub(/"\)$/, "", node)
        name[nodes++] = node
    }
    next
}
$4 > 0 {
    quarter = $4 / 4
    cycle++
    testLate = engineLate = engineLong = engineUnfinished = 0
    for (i = 0; i < nodes; i++) {
        b = 4 + 8 * i
        if ($(b + 1) ~ /^ *$/)
            continue
        finished = $(b + 7) == 3
        wokeLate = finished && $(b + 3) - $(b + 2) > quarter
        if (name[i] !~ /^kvor_sound_eq/) {
            testLate = testLate || wokeLate
            continue
        }
        engineLate = engineLate || wokeLate
        engineLong = engineLong || (finished && $(b + 4) - $(b + 3) > quarter)
        engineUnfinished = engineUnfinished || !finished
    }
    if (testLate) {
        testCycles++
        lastTestLate = cycle
    }
    if (engineLate) {
        lateCycles++
        if (!(lastTestLate && cycle - lastTestLate <= 2))
            aloneCycles++
    }
    longCycles += engineLong
    unfinishedCycles += engineUnfinished
}
END {
    printf "%d cycles: the test's nodes woke late in %d; the engine's nodes woke late in %d (alone in %d), " \
        "ran long in %d, did not finish in %d\n", cycle, testCycles, lateCycles, aloneCycles, longCycles,
        unfinishedCycles
}
