#!/bin/sh
# Throughput of eqrender against sox on the same stereo 48 kHz file: ten peaking equalizers and a
# gain, set like the profile below (gain +4 dB, bands alternating +12/-12 dB).
#   bench/compare_sox.sh <build dir> [seconds of audio, default 120]
set -eu
build=${1:?build directory}
seconds=${2:-120}
eqrender=$build/tools/eqrender/eqrender
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sox -n -r 48000 -c 2 -e floating-point -b 32 "$work/in.wav" synth "$seconds" pinknoise vol 0.1

now() { date +%s.%N; }
best() { # best of three wall times of a command
    b=
    for _ in 1 2 3; do
        t0=$(now); "$@" 2>/dev/null; t1=$(now)
        t=$(echo "$t1 - $t0" | bc -l)
        if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
    done
    echo "$b"
}

frames=$((seconds * 48000))
sox_args="gain 4 equalizer 70 1o +12 equalizer 180 1o -12 equalizer 320 1o +12 equalizer 600 1o -12
 equalizer 1000 1o +12 equalizer 3000 1o -12 equalizer 6000 1o +12 equalizer 12000 1o -12
 equalizer 14000 1o +12 equalizer 16000 1o -12"
# shellcheck disable=SC2086
t_sox=$(best sox -D -e floating-point -b 32 "$work/in.wav" "$work/sox.wav" $sox_args)
t_eq=$(best "$eqrender" --eq 16,24,0,24,0,24,0,24,0,24,0 "$work/in.wav" "$work/eq.wav")
t_copy=$(best sox -D "$work/in.wav" -e floating-point -b 32 "$work/copy.wav")
core=$("$eqrender" --eq 16,24,0,24,0,24,0,24,0,24,0 "$work/in.wav" "$work/eq.wav" 2>&1 | sed -n 's/.*(\(.*\) Mframes.*/\1/p')

printf 'audio: %s s stereo 48 kHz float (%s frames)\n' "$seconds" "$frames"
printf 'sox, 10 equalizers + gain: %.3f s  %.2f Mframes/s (file to file)\n' "$t_sox" "$(echo "$frames / $t_sox / 1000000" | bc -l)"
printf 'sox, copy only:            %.3f s\n' "$t_copy"
printf 'eqrender:                  %.3f s  %.2f Mframes/s (file to file)\n' "$t_eq" "$(echo "$frames / $t_eq / 1000000" | bc -l)"
printf 'eqrender processing alone: %s Mframes/s\n' "$core"
printf 'ratio file to file:              %.1fx\n' "$(echo "$t_sox / $t_eq" | bc -l)"
printf 'ratio processing (sox less copy): %.1fx\n' "$(echo "$core * ($t_sox - $t_copy) / ($frames / 1000000)" | bc -l)"
