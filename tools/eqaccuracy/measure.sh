#!/bin/bash
# The response measured through the render tool: white noise rendered by eqrender with each of the
# settings (all +12, all -12, alternating both ways, then random ones), the response estimated from the
# input and output, and its errors against the curve of the sliders collected per sample rate.
#   tools/eqaccuracy/measure.sh <build dir> [random settings, default 30] [eqrender to measure]
set -eu
build=${1:?build directory}
random=${2:-30}
eqrender=${3:-$build/tools/eqrender/eqrender}
eqaccuracy=$build/tools/eqaccuracy/eqaccuracy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mapfile -t settings < <("$eqaccuracy" --settings "$random")
for rate in 44100 48000 96000; do
    sox -n -r "$rate" -c 1 -e floating-point -b 32 "$work/noise.wav" synth 6 whitenoise vol 0.05
    : >"$work/errors"
    for eq in "${settings[@]}"; do
        "$eqrender" --eq "$eq" "$work/noise.wav" "$work/out.wav" 2>/dev/null
        "$eqaccuracy" --eq "$eq" "$work/noise.wav" "$work/out.wav" >>"$work/errors"
    done
    points=$(awk '$1 == "point" {print $3}' "$work/errors" | sort -g)
    n=$(echo "$points" | wc -l)
    p95=$(echo "$points" | sed -n "$((n * 95 / 100))p")
    worst=$(echo "$points" | tail -1)
    centres=$(awk '$1 == "centre" {print $3}' "$work/errors" | sort -g | tail -1)
    echo "$rate Hz, ${#settings[@]} settings: 95th percentile $p95 dB, worst $worst dB, centres within $centres dB"
done
