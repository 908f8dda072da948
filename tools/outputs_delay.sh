#!/usr/bin/env bash
# How long the engine on PipeWire takes to tell the panel that its output changed (developer tool, not
# a test).
#
#   tools/outputs_delay.sh [build dir] [runs]
#
# Runs the PipeWire outputs suite's currentFollowsTheChosenOutput and routeSwitchAndPlug tests the given
# number of times (10 by default), each time on a private daemon of its own, and prints, for each kind
# of change, the times from the change to the engine's call of the panel's function (watch_outputs):
# another output picked (with pw-metadata, the way the desktop's sound settings pick one; the start of
# pw-metadata included), a route switched by pw-cli (its start included) and a route switched by the
# card itself (headphones taking over). Then the smallest, the median and the largest of each, with the
# load average at the start and the end.
set -uo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
runs=${2:-10}
test="$build/tests/test_pipewire_outputs/test_pipewire_outputs"
[ -x "$test" ] || { echo "build test_pipewire_outputs first ($test)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for run in $(seq "$runs"); do
    (cd "$(dirname "$test")" && KVOR_BUILD_DIR="$build" QT_QPA_PLATFORM=offscreen \
        XDG_RUNTIME_DIR="$work/runtime" "$test" currentFollowsTheChosenOutput routeSwitchAndPlug) \
        >"$work/run.log" 2>&1 || echo "run $run failed (see its log below)" && grep -E "^FAIL" -A2 "$work/run.log"
    grep -o "output picked.*call: [0-9]* ms" "$work/run.log" | grep -o "[0-9]* ms$" >>"$work/picked"
    grep -o "(pw-cli) to the engine's call: [0-9]* ms" "$work/run.log" | grep -o "[0-9]* ms$" >>"$work/pwcli"
    grep -o "by the card to the engine's call: [0-9]* ms" "$work/run.log" | grep -o "[0-9]* ms$" >>"$work/card"
done
summary() {
    sort -n "$2" | awk -v what="$1" '{ v[NR] = $1 } END {
        if (NR == 0) { printf "%-34s no figures\n", what; exit }
        printf "%-34s %3d changes: min %4d ms, median %4d ms, max %4d ms\n", what, NR, v[1], v[int((NR + 1) / 2)], v[NR] }'
}
summary "output picked (pw-metadata):" "$work/picked"
summary "route switched (pw-cli):" "$work/pwcli"
summary "route switched by the card:" "$work/card"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
