#!/usr/bin/env bash
# Cross-builds the Windows programs, x64 and x86, with MinGW-w64 and the Qt SDKs for Windows, and their
# setup programs. build/windows/<arch>/run is the run folder; the setup programs land in build/windows/
# (kvorsound-<version>-<arch>-setup.exe). With --test the tests of each build run under Wine, in a Wine
# prefix made afresh in build/windows/wineprefix.
#
# Usage: tools/windows.sh [--test] [x64] [x86]          (no architecture: both)
#
# The SDKs (qt5-mingw64.tar.xz, qt5-mingw32.tar.xz) come from a folder shared/windows beside the source
# tree or above it (or KVOR_WINDOWS_SDKS), unpacked once into /opt/qt5-mingw64 and /opt/qt5-mingw32.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

test=0
archs=()
for arg in "$@"; do
    case $arg in
    --test) test=1 ;;
    x64 | x86) archs+=("$arg") ;;
    *) echo "usage: $0 [--test] [x64] [x86]" >&2 && exit 2 ;;
    esac
done
[ ${#archs[@]} -gt 0 ] || archs=(x86 x64) # x64 last: the run ends on suites that run wherever Wine does

tools/deps.sh

sdks=${KVOR_WINDOWS_SDKS:-}
if [ -z "$sdks" ]; then
    dir=$repo
    while [ "$dir" != / ]; do
        dir=$(dirname "$dir")
        [ -d "$dir/shared/windows" ] && sdks=$dir/shared/windows && break
    done
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

out=$repo/build/windows
host_linguist=/usr/lib/$(gcc -print-multiarch)/cmake/Qt5LinguistTools
export KVOR_WINEPREFIX=$out/wineprefix
if [ $test -eq 1 ]; then
    # A prefix of this run's own, made on first use (tools/windows/wine.sh).
    WINEPREFIX=$KVOR_WINEPREFIX wineserver -k 2>/dev/null || true
    rm -rf "$KVOR_WINEPREFIX"
fi

status=0
for arch in "${archs[@]}"; do
    bits=64
    [ "$arch" = x86 ] && bits=32
    sdk=/opt/qt5-mingw$bits
    if [ ! -f "$sdk/lib/cmake/Qt5/Qt5Config.cmake" ]; then
        [ -f "$sdks/qt5-mingw$bits.tar.xz" ] ||
            { echo "No Qt SDK for Windows: shared/windows/qt5-mingw$bits.tar.xz not found" >&2 && exit 1; }
        echo "Unpacking $sdks/qt5-mingw$bits.tar.xz into /opt"
        $sudo tar -C /opt -xJf "$sdks/qt5-mingw$bits.tar.xz"
    fi

    build=$out/$arch
    # PKG_CONFIG_LIBDIR keeps pkg-config away from the Linux host's libraries.
    PKG_CONFIG_LIBDIR=/nonexistent cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$repo/tools/windows/mingw$bits.cmake" \
        -DQt5LinguistTools_DIR="$host_linguist" -DKVOR_SETUP_DIR="$out" -DKVOR_WINEPREFIX="$KVOR_WINEPREFIX"
    cmake --build "$build" -j"$(nproc)"
    if [ $test -eq 1 ]; then
        ctest --test-dir "$build" --output-on-failure -j2 || status=1
    fi
done

if [ $test -eq 1 ]; then
    WINEPREFIX=$KVOR_WINEPREFIX wineserver -k 2>/dev/null || true
fi
ls -l "$out"/*-setup.exe
exit $status
