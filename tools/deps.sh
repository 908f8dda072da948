#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, when any is missing.
set -euo pipefail

packages=(
    # build
    build-essential cmake ninja-build pkg-config
    qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools libqt5sql5-sqlite
    libpipewire-0.3-dev libspa-0.2-dev libbenchmark-dev
    # tools/artgen writes the background with libpng
    libpng-dev
    # the design's typeface, also shipped in the run folder and the setup programs
    fonts-noto-core
    # tools/artgen writes the icon theme's scalable icon with QtSvg
    libqt5svg5-dev
    # Qt's own texts (file choosers, key names) in Russian
    qttranslations5-l10n
    # a virtual display for machines without one, screenshots, real X input and a window manager
    xvfb xauth x11-utils x11-apps imagemagick xdotool trayer openbox
    # the audio tests: a private PipeWire and sox to measure with
    pipewire pipewire-bin wireplumber dbus-daemon sox
    # the check of a system install's layout (tools/deb.sh --layout)
    appstream desktop-file-utils
    # the developer tool tools/crash_trials.py
    python3
    # bench/long_name_start.sh makes its databases with the SQLite shell
    sqlite3
    # the Windows builds (MinGW-w64 with posix threads), their tests under Wine and the setup programs
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 wine32:i386 nsis xz-utils
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# wine32 runs the x86 Windows build: it comes from the i386 architecture.
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
