#!/usr/bin/env bash
# Builds everything and runs every test: the Linux build, the layout of a system install (tools/deb.sh
# --layout), then the Windows builds and their tests under Wine (tools/windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j2
tools/deb.sh --layout # the system layout a package installs, checked from a staging folder
tools/windows.sh --test
