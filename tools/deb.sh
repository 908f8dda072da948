#!/usr/bin/env bash
# The Debian package of KVOR Sound.
#
#   tools/deb.sh           builds build/deb/kvorsound_<version>_<arch>.deb (dpkg-buildpackage -us -uc -b on a
#                          copy of the source tree) and runs lintian on it
#   tools/deb.sh --test    the same, then installs the package with apt into a fresh Debian 12 root (made
#                          once with debootstrap in /var/cache/kvorsound/bookworm-root and copied for each
#                          run), checks it there as an ordinary user (tools/deb/check-installed.sh), purges
#                          it and checks that nothing it brought is left outside the user's home
#   tools/deb.sh --layout  fast: builds the program with the system layout in build/layout, installs it into
#                          a staging folder (DESTDIR) and checks it there; tools/test.sh runs this
#
# Needs root (or sudo) for the packages it installs and, with --test, for the root it makes.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
mode=${1:-package}
case $mode in
package | --test | --layout) ;;
*) echo "usage: $0 [--test | --layout]" >&2 && exit 2 ;;
esac
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

need() { # installs the Debian packages that are missing
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

if [ "$mode" = --layout ]; then
    tools/deps.sh
    build=$repo/build/layout
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
        -DKVOR_SYSTEM_LAYOUT=ON -DKVOR_BUILD_TESTS=OFF -DKVOR_BUILD_BENCH=OFF -DKVOR_BUILD_TOOLS=OFF >/dev/null
    cmake --build "$build" -j"$(nproc)"
    rm -rf "$build/stage"
    DESTDIR=$build/stage cmake --install "$build" >/dev/null
    echo "Installed layout in $build/stage:"
    (cd "$build/stage" && find . -type f | sort | sed 's/^\.//')
    exec tools/deb/check-installed.sh "$build/stage"
fi

need build-essential debhelper dpkg-dev lintian fakeroot
out=$repo/build/deb
rm -rf "$out" && mkdir -p "$out/src"
# The source tree as git has it (with uncommitted changes), without builds.
git ls-files -co --exclude-standard -z | grep -zv '^build/' | tar -c --null -T - | tar -x -C "$out/src"
(cd "$out/src" && dpkg-checkbuilddeps 2>/dev/null) ||
    DEBIAN_FRONTEND=noninteractive $sudo apt-get build-dep -y -qq "$out/src"
(cd "$out/src" && DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc -b)
deb=$(ls "$out"/kvorsound_*.deb)
echo "Built $deb"
echo "lintian:"
lintian --pedantic --display-info "$deb" "$out"/*.changes || true
if lintian --fail-on error,warning "$deb" >/dev/null; then
    echo "lintian: no errors, no warnings"
else
    echo "lintian found errors or warnings" >&2
    exit 1
fi
[ "$mode" = --test ] || exit 0

# A fresh Debian 12 root, made once and copied for each run.
need debootstrap
cache=/var/cache/kvorsound
base=$cache/bookworm-root
if [ ! -x "$base/usr/bin/apt" ]; then
    $sudo mkdir -p "$cache"
    $sudo rm -rf "$base.tmp"
    $sudo debootstrap --variant=minbase bookworm "$base.tmp"
    $sudo mv "$base.tmp" "$base"
fi
root=$out/root
$sudo rm -rf "$root"
$sudo cp -a "$base" "$root"
$sudo cp /etc/resolv.conf "$root/etc/resolv.conf"
$sudo mount -t proc proc "$root/proc"
$sudo mount -t devpts devpts "$root/dev/pts" 2>/dev/null || true
cleanup() { $sudo umount "$root/dev/pts" "$root/proc" 2>/dev/null || true; }
trap cleanup EXIT
in_root() { $sudo chroot "$root" "$@"; }

in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq sqlite3 >/dev/null
$sudo cp "$deb" "$root/tmp/"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "/tmp/$(basename "$deb")"
in_root useradd -m tester
# The root as the package and what it needs left it, less the package's own files: after the program
# has run and the package is purged, nothing else may be there (outside the user's home).
snapshot() { in_root find / -xdev \( -path /proc -o -path /home -o -path /tmp -o -path /var/cache -o -path /var/lib/apt \
    -o -path /var/lib/dpkg -o -path /var/log -o -path /run \) -prune -o ! -type d -print | sort; }
in_root dpkg -L kvorsound | sort >"$out/package.txt"
snapshot | comm -23 - "$out/package.txt" >"$out/before.txt"
$sudo cp tools/deb/check-installed.sh "$root/tmp/"
status=0
in_root setpriv --reuid=tester --regid=tester --init-groups env -i PATH=/usr/bin:/bin HOME=/home/tester \
    bash /tmp/check-installed.sh / /usr || status=1
in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq kvorsound
snapshot >"$out/after.txt"
left=$(comm -13 "$out/before.txt" "$out/after.txt")
if [ -n "$left" ]; then
    echo "FAIL: left after the purge:"
    echo "$left"
    status=1
else
    echo "PASS: nothing left after the purge outside the user's home"
fi
in_root ls -R /home/tester/.local/share/kvorsound 2>/dev/null | sed 's/^/  in the home: /' || true
exit $status
