#!/usr/bin/env bash
# Checks a system install of KVOR Sound as its user meets it: check-installed.sh ROOT [PREFIX]
# ROOT is where the tree lies (/ for an installed package, a staging folder for DESTDIR), PREFIX its
# install prefix (default /usr). Runs the program ROOT/PREFIX/bin/kvorsound as the calling user on
# Qt's offscreen platform, with a home of its own, and checks that
#   - the files lie where a package keeps them (and nothing lies beside the program);
#   - the Desktop Entry and the AppStream metainfo are valid;
#   - the program starts, loads its engine from the library folder and the translations, Russian (a
#     new user's) and then English, from the share folder; its database lands in the user's data
#     folder; a quit signal ends it with 0.
# Prints one line per check and "N passed, N failed" last; exits 1 when any failed.
set -uo pipefail
root=$(cd "${1:?usage: check-installed.sh ROOT [PREFIX]}" && pwd)
prefix=${2:-/usr}
usr=${root%/}$prefix
id=sound.kvor.KvorSound
passed=0
failed=0
check() { # check "what" command...
    local what=$1
    shift
    if "$@" >/dev/null 2>&1; then
        echo "PASS: $what"
        passed=$((passed + 1))
    else
        echo "FAIL: $what"
        failed=$((failed + 1))
    fi
}
not_executable() { [ -f "$1" ] && [ ! -x "$1" ]; }

check "program in bin/" test -x "$usr/bin/kvorsound"
# lib/<multiarch>/kvorsound/: the one folder of that name under lib/.
engine=$(ls "$usr"/lib/*/kvorsound/libengine.so 2>/dev/null | head -n 1)
check "engine in lib/<multiarch>/kvorsound/ (${engine#"$usr"/}), not executable" not_executable "$engine"
check "translations in share/kvorsound/lang/" test -f "$usr/share/kvorsound/lang/eq_rus.qm" -a -f "$usr/share/kvorsound/lang/eq_eng.qm"
check "scalable icon" test -f "$usr/share/icons/hicolor/scalable/apps/$id.svg"
for size in 16 32 48 64 128 256; do
    check "${size}px icon" test -f "$usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
done
check "Desktop Entry" test -f "$usr/share/applications/$id.desktop"
check "AppStream metainfo" test -f "$usr/share/metainfo/$id.metainfo.xml"
check "nothing beside the program" test ! -e "$usr/bin/config" -a ! -e "$usr/bin/lang" -a ! -e "$usr/config" -a ! -e "$usr/lang"
if command -v desktop-file-validate >/dev/null; then
    check "desktop-file-validate" desktop-file-validate "$usr/share/applications/$id.desktop"
fi
if command -v appstreamcli >/dev/null; then
    check "appstreamcli validate --no-net" appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml"
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
chmod 700 "$home"
# One start until the program has loaded its engine and language; then an orderly quit.
run() { # run LOG
    (
        export HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config
        export XDG_RUNTIME_DIR=$home/runtime QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='default.debug=true'
        mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
        "$usr/bin/kvorsound" 2>"$1" &
        pid=$!
        # The engine is loaded once the first frame is painted, after the language.
        for _ in $(seq 300); do
            grep -q "engine library" "$1" && break
            sleep 0.1
        done
        sleep 0.3
        kill -TERM "$pid"
        wait "$pid"
    )
}
run "$home/first.log"
status=$?
check "the program runs and quits with 0" test "$status" -eq 0
check "engine loaded from the library folder" grep -q "engine library loaded from $engine" "$home/first.log"
check "Russian loaded from the share folder" grep -q "translation eq_rus loaded from $usr/share/kvorsound/lang" "$home/first.log"
check "database in the user's data folder" test -f "$home/.local/share/kvorsound/db.sqlite"
# A user who chose English: the same start reads the other translation.
db=$home/.local/share/kvorsound/db.sqlite
english="CREATE TABLE IF NOT EXISTS options(lang TEXT, en INT); DELETE FROM options;
         INSERT INTO options(lang, en) VALUES('eng', 1);"
if command -v sqlite3 >/dev/null; then
    sqlite3 "$db" "$english"
else
    python3 -c 'import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); c.executescript(sys.argv[2]); c.commit()' "$db" "$english"
fi
run "$home/second.log"
check "English loaded from the share folder" grep -q "translation eq_eng loaded from $usr/share/kvorsound/lang" "$home/second.log"
if [ "$failed" -ne 0 ]; then
    echo "--- what the program said at its first start:"
    tail -n 40 "$home/first.log"
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
