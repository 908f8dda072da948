#!/bin/sh
# Runs a Windows program of the Windows builds under Wine: wine.sh program.exe [arguments...]
# (the emulator of tools/windows/mingw*.cmake, so ctest runs the Windows tests through it).
#
# The Wine prefix is KVOR_WINEPREFIX (default: build/windows/wineprefix); the first run creates it. Nothing
# needs a display or shows a window on one: the prefix uses Wine's null graphics driver and never offers
# to install Mono or Gecko. A 32-bit program on a machine whose kernel cannot run 32-bit Linux programs
# (Wine's i386 loader), or where a 32-bit Windows program does not run, ends with 77, the tests'
# "skipped" code.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
: "${KVOR_WINEPREFIX:=$here/../../build/windows/wineprefix}"
export WINEPREFIX="$KVOR_WINEPREFIX"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

wine32=/usr/lib/wine/wine
wine64=/usr/lib/wine/wine64
[ -x "$wine64" ] || { echo "wine.sh: Wine is not installed (tools/deps.sh installs it)" >&2; exit 1; }

# The machine type of the PE file: 8664 for x64, 014c for x86.
machine() {
    offset=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
    od -An -tx2 -j$((offset + 4)) -N2 "$1" | tr -d ' '
}

# The prefix, made once by the 64-bit loader with nothing of the program's environment (a 32-bit
# loader or the program's DLL folders make it fail): later runs wait here while another one makes it.
mkdir -p "$(dirname "$WINEPREFIX")"
(
    flock 9
    if [ ! -f "$WINEPREFIX/.kvor-ready" ]; then
        # A failed first start is tried once more, and what Wine said goes to standard error.
        for try in 1 2; do
            if "$wine64" wineboot --init >"$WINEPREFIX.log" 2>&1 &&
                "$wine64" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >>"$WINEPREFIX.log" 2>&1; then
                touch "$WINEPREFIX/.kvor-ready"
                break
            fi
            echo "wine.sh: making the Wine prefix failed (try $try); Wine said:" >&2
            tail -n 20 "$WINEPREFIX.log" >&2
            wineserver -k 2>/dev/null || true
        done
        [ -f "$WINEPREFIX/.kvor-ready" ] || exit 1
    fi
) 9>"$WINEPREFIX.lock"

loader=$wine64
if [ "$(machine "$1")" = "014c" ]; then
    if ! "$wine32" --version >/dev/null 2>&1; then
        echo "skipped: this machine cannot run 32-bit programs (Wine's i386 loader needs a kernel with IA-32 emulation)"
        exit 77
    fi
    loader=$wine32
fi
export WINELOADER="$loader"

# A loader that starts is not enough (an emulator registered for i386 programs runs it, and Wine then
# cannot start): whether 32-bit Windows programs run is found once per prefix by starting one, Wine's
# own 32-bit cmd.exe, under a short timeout.
if [ "$loader" = "$wine32" ]; then
    probe=$WINEPREFIX/.kvor-i386
    (
        flock 9
        if [ ! -f "$probe" ]; then
            if timeout -k 5 60 "$wine32" cmd.exe /c exit 0 >/dev/null 2>&1; then
                echo yes >"$probe"
            else
                echo no >"$probe"
            fi
        fi
    ) 9>"$WINEPREFIX.lock"
    if [ "$(cat "$probe")" != yes ]; then
        echo "skipped: this machine cannot run 32-bit Windows programs (Wine's i386 loader starts, but a 32-bit Windows program did not run within 60 s)"
        exit 77
    fi
fi

# KVOR_WINE_DLL_DIRS, folders of this machine separated by colons, go before Windows' own PATH.
if [ -n "${KVOR_WINE_DLL_DIRS:-}" ]; then
    WINEPATH=$(printf '%s' "$KVOR_WINE_DLL_DIRS" | tr ':' '\n' | sed 's/^/Z:/' | paste -sd ';')
    export WINEPATH
fi

exec "$loader" "$@"
