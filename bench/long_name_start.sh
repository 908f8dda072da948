#!/bin/bash
# The first frame of the panel over a database whose profile names are short, against one where one
# name is 10 MB long (the rest of the database alike), alternating, on the offscreen platform. Prints,
# for each start, the processor time the panel reports with its first-frame mark (all its threads up
# to the frame) and the wall time to the mark; then the median of each.
#   bench/long_name_start.sh <build dir> [rounds, default 7]
set -eu
build=${1:?build directory}
rounds=${2:-7}
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

make_db() { # <file> <length of the first name>
    sqlite3 "$1" "CREATE TABLE profiles(id INTEGER PRIMARY KEY NOT NULL, name TEXT, exe TEXT, type INT, eq TEXT);
        INSERT INTO profiles VALUES(1, replace(hex(zeroblob($2 / 2 + 1)), '0', 'N'), '', 1, '12,12,12,12,12,12,12,12,12,12,12');
        UPDATE profiles SET name = substr(name, 1, $2);
        INSERT INTO profiles VALUES(2, 'Rock', '', 0, '12,12,12,12,12,12,12,12,12,12,12');"
}
make_db "$work/short.sqlite" 8
make_db "$work/long.sqlite" $((10 * 1024 * 1024))
cp -r "$build/run" "$work/run"
mkdir -m 700 "$work/runtime"

start() { # <database>: prints "<processor ms> <wall ms>"
    rm -f "$work/run/config/"*
    cp "$1" "$work/run/config/db.sqlite"
    local began=$(date +%s%N)
    XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen KVOR_MARK_FIRST_FRAME=1 \
        "$work/run/kvorsound" 2>"$work/err" &
    pid=$!
    until grep -q "first frame" "$work/err"; do
        kill -0 "$pid" 2>/dev/null || { echo "the panel ended before its first frame" >&2; exit 1; }
        sleep 0.02
    done
    local wall=$((($(date +%s%N) - began) / 1000000))
    kill -TERM "$pid"
    wait "$pid" || true
    pid=
    echo "$(awk '/processor time/ {print $3}' "$work/err") $wall"
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

: >"$work/short.txt"
: >"$work/long.txt"
for round in $(seq "$rounds"); do
    s=$(start "$work/short.sqlite")
    l=$(start "$work/long.sqlite")
    echo "round $round: short names $s, 10 MB name $l (processor ms, wall ms)"
    echo "$s" >>"$work/short.txt"
    echo "$l" >>"$work/long.txt"
done
echo "median processor ms: short $(cut -d' ' -f1 "$work/short.txt" | median), 10 MB name $(cut -d' ' -f1 "$work/long.txt" | median)"
echo "median wall ms:      short $(cut -d' ' -f2 "$work/short.txt" | median), 10 MB name $(cut -d' ' -f2 "$work/long.txt" | median)"
