#!/bin/bash
# Throughput of the engine against sox on the same stereo 48 kHz file: ten peaking equalizers and a
# gain, set like the profile below (gain +4 dB, bands alternating +12/-12 dB). Times are processor
# times (user + system, best of three), so other load on the machine matters little.
#   bench/compare_sox.sh <build dir> [seconds of audio, default 120]
set -eu
build=${1:?build directory}
seconds=${2:-120}
eqrender=$build/tools/eqrender/eqrender
eqtext=16,24,0,24,0,24,0,24,0,24,0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sox -n -r 48000 -c 2 -e floating-point -b 32 "$work/in.wav" synth "$seconds" pinknoise vol 0.1

cputime() { # best processor time of three runs of a command
    local best= t
    TIMEFORMAT='%U %S'
    for _ in 1 2 3; do
        t=$( { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{print $1 + $2}')
        if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN{exit !(a < b)}'; then best=$t; fi
    done
    echo "$best"
}

frames=$((seconds * 48000))
sox_eq=(gain 4 equalizer 70 1o +12 equalizer 180 1o -12 equalizer 320 1o +12 equalizer 600 1o -12
    equalizer 1000 1o +12 equalizer 3000 1o -12 equalizer 6000 1o +12 equalizer 12000 1o -12
    equalizer 14000 1o +12 equalizer 16000 1o -12)
t_sox=$(cputime sox -D -e floating-point -b 32 "$work/in.wav" "$work/sox.wav" "${sox_eq[@]}")
t_copy=$(cputime sox -D "$work/in.wav" -e floating-point -b 32 "$work/copy.wav")
t_eq=$(cputime "$eqrender" --eq "$eqtext" "$work/in.wav" "$work/eq.wav")
core=$(for _ in 1 2 3; do "$eqrender" --eq "$eqtext" "$work/in.wav" "$work/eq.wav" 2>&1 |
    sed -n 's/.*(\(.*\) Mframes.*/\1/p'; done | sort -g | tail -1)

rate() { awk -v f="$frames" -v t="$1" 'BEGIN{printf "%.2f", f / t / 1e6}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.1f", a / b}'; }
sox_rate=$(rate "$t_sox")
sox_core=$(awk -v f="$frames" -v t="$t_sox" -v c="$t_copy" 'BEGIN{printf "%.2f", f / (t - c) / 1e6}')
echo "audio: $seconds s stereo 48 kHz float ($frames frames)"
echo "sox, 10 equalizers + gain, file to file: $t_sox s, $sox_rate Mframes/s"
echo "sox, copy only:                          $t_copy s (so its filters alone: $sox_core Mframes/s)"
echo "eqrender, file to file:                  $t_eq s, $(rate "$t_eq") Mframes/s"
echo "eqrender, shaping alone:                 $core Mframes/s"
echo "ratio, shaping alone vs sox file to file:    $(ratio "$core" "$sox_rate")x"
echo "ratio, shaping alone vs sox's filters alone: $(ratio "$core" "$sox_core")x"
echo "ratio, file to file:                         $(ratio "$t_sox" "$t_eq")x"
