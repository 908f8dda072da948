#!/usr/bin/env bash
# Builds the program and starts it from its ready-to-run folder (build/run). Without a display it
# runs on a virtual X display, saves a screenshot once it is up, and keeps running until interrupted.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target kvorsound engine
program=build/run/kvorsound

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$program" "$@"
fi

display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1024x768x24 -dpi 96 -nolisten tcp -noreset & # 96 dpi: at 100 %
xvfb=$!
trap 'kill "$app" "$xvfb" 2>/dev/null || true' EXIT INT TERM
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done

DISPLAY="$display" "$program" "$@" &
app=$!
sleep 3
shot="$PWD/build/screenshot.png"
DISPLAY="$display" import -window root "$shot"
echo "No display here: the program runs on the virtual display $display."
echo "Screenshot: $shot"
echo "Press Ctrl+C to stop."
wait "$app"
