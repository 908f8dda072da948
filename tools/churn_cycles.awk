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
# A node that has just joined the graph (in this cycle or the two before) and did not finish held the
# cycle up: PipeWire counts a new node in as soon as it is linked, before its program is ready to run,
# so the node that waits for it (the output, or through the engine the KVOR Sound Equalizer sink) waits
# in vain that cycle. The output then plays what is ready; the sink does not run at all, and what it
# carries (every program played through it) is lost for the cycle. Counted apart for cycles with and
# without the engine's nodes, with the cycles in which the sink did not run while its filters did.
#
# Prints one line: "N cycles: the test's nodes woke late in M; the engine's nodes woke late in W (alone
# in A), ran long in R, did not finish in U; a node that had just joined held up S cycles straight to
# the output and E through the engine; the sink did not run in K".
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
    heldUp = engine = sinkRan = 0
    for (i = 0; i < nodes; i++) {
        b = 4 + 8 * i
        if ($(b + 1) ~ /^ *$/) {
            seen[i] = 0
            continue
        }
        if (!seen[i])
            joined[i] = cycle
        seen[i] = 1
        finished = $(b + 7) == 3
        heldUp = heldUp || (!finished && cycle - joined[i] <= 2)
        if (name[i] == "kvor_sound_eq")
            sinkRan = finished
        else if (name[i] ~ /^kvor_sound_eq\./)
            engine = 1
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
    if (heldUp)
        heldUpCycles[engine]++
    sinkIdle += engine && !sinkRan
}
END {
    printf "%d cycles: the test's nodes woke late in %d; the engine's nodes woke late in %d (alone in %d), " \
        "ran long in %d, did not finish in %d; a node that had just joined held up %d cycles straight to " \
        "the output and %d through the engine; the sink did not run in %d\n", cycle, testCycles, lateCycles,
        aloneCycles, longCycles, unfinishedCycles, heldUpCycles[0], heldUpCycles[1], sinkIdle
}
