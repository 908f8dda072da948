#!/usr/bin/env bash
# Gaps in the PipeWire engine's output while other programs come and go, against those of the output
# itself under the same churn (developer tool, not a test).
#
#   tools/churn_gaps.sh [build dir] [runs] [rounds] [quantum]
#
# Runs the PipeWire suite's noGapsUnderChurn test the given number of times (20 by default), each time
# on a private daemon of its own: noise plays for `rounds` rounds of two seconds (20 by default: 20
# silent players joining for a second and 20 recordings of another output, 0.4 s each, in 40 s), once
# straight to the output and once through the engine, alternating which comes first from run to run
# (odd runs straight first, even runs the engine first), with the graph cycling every `quantum` frames (256
# by default, as in the suite; 1024 is the desktop's usual). Prints, per run, what each output lost against
# its input (runs of exact silence, "gaps", and other differences, "jumps", with the longest of each,
# in frames; what the recorder itself lost is left out) and the load average, then the totals.
#
# Where pw-profiler is installed, it logs each run's cycles of the output's graph, and each run also
# says in how many cycles the test's nodes and the engine's woke late (ran more than a quarter cycle
# after they were signalled), and in how many the engine's nodes ran long (took more than a quarter cycle
# for their work) or did not finish, in how many a node that had just joined (a program that came) held
# the cycle up, straight and through the engine, and in how many the KVOR Sound Equalizer sink did not run
# (tools/churn_cycles.awk). KVOR_CHURN_KEEP=1 keeps each run's logs
# (the test's, pw-profiler's; numbered by run) and says where.
set -uo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
runs=${2:-20}
rounds=${3:-20}
quantum=${4:-256}
test="$build/tests/test_pipewire_engine/test_pipewire_engine"
[ -x "$test" ] || { echo "build test_pipewire_engine first ($test)" >&2; exit 1; }

total_direct=0 total_engine=0 failed=0 engine_alone=0 engine_long=0 held_direct=0 held_engine=0 sink_idle=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -n "${KVOR_CHURN_KEEP:-}" ] && trap - EXIT && echo "logs in $work"
for run in $(seq "$runs"); do
    load=$(cut -d' ' -f1 /proc/loadavg)
    engine_first=$((run % 2 == 0 ? 1 : 0))
    order=$([ "$engine_first" = 1 ] && echo "engine first" || echo "straight first")
    KVOR_BUILD_DIR="$build" KVOR_CHURN_ROUNDS="$rounds" KVOR_PIPEWIRE_QUANTUM="$quantum" \
        KVOR_CHURN_ENGINE_FIRST="$engine_first" QT_QPA_PLATFORM=offscreen \
        "$test" noGapsUnderChurn >"$work/test.log" 2>&1 &
    tested=$!
    profiler=
    if command -v pw-profiler >/dev/null; then
        # pw-profiler follows the first graph it sees cycling: it starts once the test's player runs, which
        # is on the output (the other output cycles only while it is recorded, later). The test's daemon is
        # the one whose PIPEWIRE_REMOTE names the test's process.
        daemon=
        for _ in $(seq 400); do
            for pid in $(pgrep -x pipewire); do
                tr '\0' '\n' </proc/"$pid"/environ 2>/dev/null |
                    grep -qx "PIPEWIRE_REMOTE=kvor-test-noGapsUnderChurn_$tested" && daemon=$pid
            done
            [ -n "$daemon" ] && pgrep -x player-a >/dev/null && break
            sleep 0.05
        done
        if [ -n "$daemon" ]; then
            (cd "$work" && exec env $(tr '\0' '\n' </proc/"$daemon"/environ |
                grep -E '^(XDG_RUNTIME_DIR|PIPEWIRE_RUNTIME_DIR|PIPEWIRE_REMOTE)=') \
                pw-profiler -o cycles.log >profiler.log 2>&1) &
            profiler=$!
        fi
    fi
    wait "$tested"
    cycles=
    if [ -n "$profiler" ]; then
        kill -INT "$profiler" 2>/dev/null
        wait "$profiler"
        cycles=$(awk -f tools/churn_cycles.awk "$work/profiler.log" "$work/cycles.log")
    fi
    line=$(grep -o 'under churn.*' "$work/test.log" | head -n1)
    if [ -n "${KVOR_CHURN_KEEP:-}" ]; then
        for log in test cycles profiler; do
            [ -f "$work/$log.log" ] && mv "$work/$log.log" "$work/$log.$run.log"
        done
    fi
    if [ -z "$line" ]; then
        echo "run $run: no measurement (load $load)"
        failed=$((failed + 1))
        continue
    fi
    echo "run $run ($order, load $load): $line${cycles:+ | $cycles}"
    # "straight to the output: G gaps (longest L frames), J jumps (...); through the engine: ..."
    read -r dg dj eg ej < <(echo "$line" | grep -oE '[0-9]+ (gaps|jumps)' | cut -d' ' -f1 | tr '\n' ' ')
    total_direct=$((total_direct + dg + dj))
    total_engine=$((total_engine + eg + ej))
    if [ -n "$cycles" ]; then
        # "...; the engine's nodes woke late in W (alone in A), ran long in R, did not finish in U"
        read -r alone long < <(echo "$cycles" | sed -E 's/.*\(alone in ([0-9]+)\), ran long in ([0-9]+).*/\1 \2/')
        engine_alone=$((engine_alone + alone))
        engine_long=$((engine_long + long))
        # "...; a node that had just joined held up S cycles straight to the output and E through the
        # engine; the sink did not run in K"
        read -r held_s held_e idle < <(echo "$cycles" |
            sed -E 's/.*held up ([0-9]+) cycles straight to the output and ([0-9]+) through the engine; the sink did not run in ([0-9]+).*/\1 \2 \3/')
        held_direct=$((held_direct + held_s))
        held_engine=$((held_engine + held_e))
        sink_idle=$((sink_idle + idle))
    fi
done
echo "losses in $((runs - failed)) runs of $rounds rounds at $quantum frames: straight to the output $total_direct," \
    "through the engine $total_engine"
if command -v pw-profiler >/dev/null; then
    echo "cycles in which the engine's nodes ran long: $engine_long; woke late while the test's did not: $engine_alone"
    echo "cycles held up by a node that had just joined: straight to the output $held_direct, through the" \
        "engine $held_engine; cycles in which the sink did not run: $sink_idle"
fi
