#!/usr/bin/env bash
# How long the program takes, with the engine on PipeWire, from a change of the output to the profile
# that follows the new output being heard (developer tool, not a test).
#
#   tools/device_switch_delay.sh [build dir] [runs]
#
# Runs the PipeWire device profiles suite (test_pipewire_device_profiles) the given number of times (10
# by default), each time on a private daemon of its own with the built program and its engine. A tone
# plays through the equalizer while the outputs' monitors are recorded; each change is marked in the
# recordings as it is made, and the time is that from the mark to the first 100 ms window (looked at
# every 5 ms) that measures the new profile's level. A change after which the recorder lost cycles (a
# busy machine; the suite says so) is left out, as its time would come out short, and counted. Printed,
# for each kind of change: the smallest, the median and the largest, with the load average at the
# start and the end.
#   - route switched (pw-cli): the card's route set the way the desktop's sound settings set it, from
#     the speakers to the headphones and back; pw-cli's own start included;
#   - output picked (pw-metadata): another output picked; pw-metadata's own start included;
#   - picked by the user (kvorsound --profile): the command's own start included.
set -uo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
runs=${2:-10}
test="$build/tests/test_pipewire_device_profiles/test_pipewire_device_profiles"
[ -x "$test" ] || { echo "build test_pipewire_device_profiles first ($test)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/route" && : >"$work/picked" && : >"$work/user" && : >"$work/lost"
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for run in $(seq "$runs"); do
    if ! (cd "$(dirname "$test")" && KVOR_BUILD_DIR="$build" QT_QPA_PLATFORM=offscreen \
        XDG_RUNTIME_DIR="$work/runtime" "$test") >"$work/run.log" 2>&1; then
        echo "run $run failed:"
        grep -E "^FAIL" -A2 "$work/run.log"
    fi
    heard() { grep -E "$1.*: the new profile heard [0-9]+ ms" "$work/run.log" | grep -v "recorder lost" |
        grep -oE "[0-9]+ ms after" | grep -oE "^[0-9]+"; }
    grep "recorder lost" "$work/run.log" >>"$work/lost"
    heard "route switched \(pw-cli\)" >>"$work/route"
    heard "output picked \(pw-metadata\)" >>"$work/picked"
    heard "picked by the user" >>"$work/user"
done
summary() {
    sort -n "$2" | awk -v what="$1" '{ v[NR] = $1 } END {
        if (NR == 0) { printf "%-46s no figures\n", what; exit }
        printf "%-46s %3d changes: min %4d ms, median %4d ms, max %4d ms\n", what, NR, v[1], v[int((NR + 1) / 2)], v[NR] }'
}
summary "route switched (pw-cli):" "$work/route"
summary "output picked (pw-metadata):" "$work/picked"
summary "picked by the user (kvorsound --profile):" "$work/user"
echo "changes left out (the recorder lost cycles): $(wc -l <"$work/lost")"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
