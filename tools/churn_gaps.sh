#!/usr/bin/env bash
# Gaps in the PipeWire engine's output while other programs come and go (developer tool, not a test).
#
#   tools/churn_gaps.sh [build dir] [runs] [rounds] [quantum]
#
# Runs the PipeWire suite's noGapsUnderChurn test the given number of times (20 by default), each time
# on a private daemon of its own: noise plays for `rounds` rounds of two seconds (20 by default: 20
# silent players joining for a second and 20 recordings of another output, 0.4 s each, in 40 s), first
# straight to the output and then through the engine, with the graph cycling every `quantum` frames (256
# by default, as in the suite; 1024 is the desktop's usual). Prints, per run, what each output lost against
# its input (runs of exact silence, "gaps", and other differences, "jumps", with the longest of each,
# in frames; what the recorder itself lost is left out) and the load average, then the totals.
set -uo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
runs=${2:-20}
rounds=${3:-20}
quantum=${4:-256}
test="$build/tests/test_pipewire_engine/test_pipewire_engine"
[ -x "$test" ] || { echo "build test_pipewire_engine first ($test)" >&2; exit 1; }

total_direct=0 total_engine=0 failed=0
for run in $(seq "$runs"); do
    load=$(cut -d' ' -f1 /proc/loadavg)
    line=$(KVOR_BUILD_DIR="$build" KVOR_CHURN_ROUNDS="$rounds" KVOR_PIPEWIRE_QUANTUM="$quantum" QT_QPA_PLATFORM=offscreen \
        "$test" noGapsUnderChurn 2>&1 | grep -o 'under churn.*' | head -n1)
    if [ -z "$line" ]; then
        echo "run $run: no measurement (load $load)"
        failed=$((failed + 1))
        continue
    fi
    echo "run $run (load $load): $line"
    # "straight to the output: G gaps (longest L frames), J jumps (...); through the engine: ..."
    read -r dg dj eg ej < <(echo "$line" | grep -oE '[0-9]+ (gaps|jumps)' | cut -d' ' -f1 | tr '\n' ' ')
    total_direct=$((total_direct + dg + dj))
    total_engine=$((total_engine + eg + ej))
done
echo "losses in $((runs - failed)) runs of $rounds rounds at $quantum frames: straight to the output $total_direct," \
    "through the engine $total_engine"
