#!/usr/bin/env python3
"""Kill, signal and lock trials of the built program (developer tool, not a test).

  tools/crash_trials.py [build dir] [--kills N] [--signals N] [--locks N]

Runs the program from a folder of its own with the spy engine beside it, on the offscreen platform:
- kills: starts it over a database of three profiles (the second applied) and SIGKILLs it at a random
  moment 0-300 ms after the start; then checks the database (integrity, every profile, the same profile
  applied) and that the next start comes up (no lockout).
- signals: SIGTERM, SIGINT or SIGHUP at a random moment 0-300 ms after the start; counts orderly exits
  (exit code 0) and deaths by the signal.
- locks: another connection holds the database with BEGIN EXCLUSIVE while the program starts; measures
  the time to the started engine, checks that the file is not written, releases the lock and measures
  the time until the profiles reach the engine; the stored rows must be unchanged.
"""
import argparse
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

PROFILES = [(1, "Alpha", "", 0, "1,2,3,4,5,6,7,8,9,10,11"),
            (2, "Beta", "", 1, "24,0,24,0,24,0,24,0,24,0,24"),
            (3, "Gamma", "game.exe", 0, "12,12,12,12,12,12,12,12,12,12,12")]


class Run:
    def __init__(self, build):
        self.dir = tempfile.mkdtemp(prefix="kvor-trials-")
        shutil.copy(os.path.join(build, "run", "kvorsound"), self.dir)
        shutil.copy(os.path.join(build, "tests", "spyengine", "libengine.so"), self.dir)
        for name in ("config", "lang", "runtime", "data"):
            os.makedirs(os.path.join(self.dir, name))
        os.chmod(os.path.join(self.dir, "runtime"), 0o700)
        self.db = os.path.join(self.dir, "config", "db.sqlite")
        self.log = os.path.join(self.dir, "spy.log")
        con = sqlite3.connect(self.db)
        con.execute("CREATE TABLE options(lang TEXT, en INT)")
        con.execute("INSERT INTO options VALUES('eng',2)")
        con.execute("CREATE TABLE profiles(id INTEGER PRIMARY KEY NOT NULL, name TEXT, exe TEXT, type INT, eq TEXT)")
        con.executemany("INSERT INTO profiles VALUES(?,?,?,?,?)", PROFILES)
        con.commit()
        con.close()

    def start(self, args=()):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=os.path.join(self.dir, "runtime"),
                   XDG_DATA_HOME=os.path.join(self.dir, "data"), SPY_ENGINE_LOG=self.log,
                   QT_LOGGING_RULES="default.debug=true")
        self.err = open(os.path.join(self.dir, "stderr.log"), "ab")
        return subprocess.Popen([os.path.join(self.dir, "kvorsound"), *args], env=env,
                                stdout=subprocess.DEVNULL, stderr=self.err)

    def stderr(self):
        with open(os.path.join(self.dir, "stderr.log"), "rb") as f:
            return f.read()

    def spy_lines(self):
        try:
            with open(self.log) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def wait_for(self, predicate, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if predicate():
                return True
            time.sleep(0.01)
        return predicate()

    def comes_up(self):
        """Starts once more; True when the engine is started within 5 s. Quits it in order."""
        before = sum(line.startswith("start_engine") for line in self.spy_lines())
        p = self.start()
        up = self.wait_for(lambda: sum(l.startswith("start_engine") for l in self.spy_lines()) > before, 5)
        p.send_signal(signal.SIGTERM)
        p.wait(10)
        return up

    def rows(self):
        con = sqlite3.connect(self.db, timeout=5)
        try:
            ok = con.execute("PRAGMA integrity_check").fetchone()[0] == "ok"
            rows = con.execute("SELECT id,name,exe,type,eq FROM profiles ORDER BY id").fetchall()
            options = con.execute("SELECT lang,en FROM options").fetchall()
            return ok, rows, options
        finally:
            con.close()

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def digest(path):
    # Read in another process: closing a descriptor of the file here would drop this process's lock.
    return subprocess.check_output(["sha256sum", path])


def kills(build, n):
    run = Run(build)
    intact = applied = up = 0
    for _ in range(n):
        p = run.start()
        time.sleep(random.uniform(0, 0.3))
        p.kill()
        p.wait()
        ok, rows, _ = run.rows()
        intact += ok and len(rows) == 3 and [r[4] for r in rows] == [r[4] for r in PROFILES]
        applied += [r[1] for r in rows if r[3] == 1] == ["Beta"]
        up += run.comes_up()
    run.remove()
    print(f"kills: {n} SIGKILLs at 0-300 ms: database intact {intact}/{n}, applied profile unchanged "
          f"{applied}/{n}, next start came up {up}/{n}")


def catches(pid, sig):
    """Whether the process has a handler for sig yet (before that, it is still being loaded)."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("SigCgt:"):
                    return bool(int(line.split()[1], 16) & (1 << (sig - 1)))
    except OSError:
        pass
    return False


def signals(build, n):
    run = Run(build)
    caught = {True: [0, 0], False: [0, 0]}  # handler in place -> [exit 0, other]
    early = []
    up = 0
    for _ in range(n):
        sig = random.choice([signal.SIGTERM, signal.SIGINT, signal.SIGHUP])
        p = run.start()
        delay = random.uniform(0, 0.3)
        time.sleep(delay)
        handled = catches(p.pid, sig)
        p.send_signal(sig)
        code = p.wait(10)
        caught[handled][code != 0] += 1
        if not handled:
            early.append(round(delay * 1000))
        up += run.comes_up()
    run.remove()
    late, soon = caught[True], caught[False]
    print(f"signals: {n} of SIGTERM/SIGINT/SIGHUP at 0-300 ms: {sum(late)} after the program installed its "
          f"handlers: exit 0 {late[0]}, otherwise {late[1]}; {sum(soon)} while it was still being loaded "
          f"(before main, at {sorted(early)} ms): exit 0 {soon[0]}, ended by the signal {soon[1]}; "
          f"next start came up {up}/{n}")


def locks(build, n):
    starts, reloads = [], []
    unchanged = notices = 0
    for _ in range(n):
        run = Run(build)
        _, rows_before, options_before = run.rows()
        holder = sqlite3.connect(run.db, isolation_level=None)
        holder.execute("BEGIN EXCLUSIVE")
        before = digest(run.db)
        t0 = time.monotonic()
        p = run.start()
        run.wait_for(lambda: any(l.startswith("start_engine") for l in run.spy_lines()), 20)
        starts.append(time.monotonic() - t0)
        time.sleep(1.0)
        same = digest(run.db) == before
        holder.execute("ROLLBACK")
        holder.close()
        t1 = time.monotonic()
        run.wait_for(lambda: any(l.startswith("update_eq 3 ") for l in run.spy_lines()), 10)
        reloads.append(time.monotonic() - t1)
        p.send_signal(signal.SIGTERM)
        p.wait(10)
        notices += b"database in use by another program" in run.stderr()
        _, rows_after, options_after = run.rows()
        unchanged += same and rows_after == rows_before and options_after == options_before
        run.remove()

    def ms(values):
        values = sorted(values)
        return f"median {values[len(values) // 2] * 1000:.0f} ms, max {values[-1] * 1000:.0f} ms"

    print(f"locks: {n} starts on a database held with BEGIN EXCLUSIVE: engine started {ms(starts)}; "
          f"told the user {notices}/{n}; nothing written and rows unchanged {unchanged}/{n}; "
          f"profiles handed over after the release {ms(reloads)}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--kills", type=int, default=150)
    parser.add_argument("--signals", type=int, default=100)
    parser.add_argument("--locks", type=int, default=10)
    args = parser.parse_args()
    if args.kills:
        kills(args.build, args.kills)
    if args.signals:
        signals(args.build, args.signals)
    if args.locks:
        locks(args.build, args.locks)


if __name__ == "__main__":
    sys.exit(main())
