#!/usr/bin/env python3
"""Runs presenzo-dbtool as a process on real files. Usage: dbtool_test.py TOOL CASE"""
import fcntl
import os
import random
import re
import select
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import termios
import time

TOOL = os.path.abspath(sys.argv[1])
failures = []


def run(*args, stdin=b"", cwd=None):
    p = subprocess.run([TOOL, *args], input=stdin, capture_output=True, cwd=cwd, timeout=120)
    out, err = p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")
    expect(not re.search(r"^(Q[A-Za-z]+::|qt\.)", out + err, re.M), "no Qt warning reaches the user: %r" % err)
    return p.returncode, out, err


def expect(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def rows(path, sql):
    con = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    try:
        return con.execute(sql).fetchall()
    finally:
        con.close()


def employees(path):
    return rows(path, "SELECT employee_name FROM employees ORDER BY id")


def content(path):
    with open(path, "rb") as f:
        return f.read()


def make_demo(folder, name="demo.db"):
    path = os.path.join(folder, name)
    code, _, err = run("demo", path)
    assert code == 0, err
    return path


def uri_names(d):
    victim = os.path.join(d, "victim.db")
    con = sqlite3.connect(victim)
    con.execute("CREATE TABLE theirs(x)")
    con.execute("INSERT INTO theirs VALUES (42)")
    con.commit()
    con.close()
    before = content(victim)
    demo = make_demo(d)
    run("backup", demo, "file:victim.db", cwd=d)
    expect(content(victim) == before, "backup to file:victim.db left victim.db alone")
    run("create", "file:victim.db", cwd=d)
    expect(content(victim) == before, "create file:victim.db left victim.db alone")
    code, _, _ = run("check", "file:demo.db", cwd=d)
    expect(code != 0 or os.path.exists(os.path.join(d, "file:demo.db")), "check file:demo.db is not read as demo.db")


def journal_targets(d):
    demo = make_demo(d)
    before = content(demo)
    for target in [demo, demo + "-journal", demo + "-wal", demo + "-shm", os.path.join(d, ".", "demo.db-journal")]:
        code, _, err = run("backup", demo, target)
        expect(code == 1 and "journal" in err, "backup to %s refused (%d, %s)" % (target, code, err))
        expect(not os.path.exists(demo + "-journal") and not os.path.exists(demo + "-wal"),
               "backup to %s wrote nothing" % target)
    expect(content(demo) == before, "the database is untouched by refused backups")


def not_file_names(d):
    demo = make_demo(d)
    for args in [("create", ""), ("create", ":memory:"), ("demo", ""), ("backup", demo, ""), ("backup", demo, ":memory:"),
                 ("check", ""), ("create-admin", ":memory:", "Chief")]:
        code, out, err = run(*args, cwd=d, stdin=b"pw\npw\n")
        expect(code == 2 and "is not a file name" in err, "%s refused with exit 2 (%d, %s)" % (args, code, err))
    expect(sorted(os.listdir(d)) == ["demo.db"], "nothing was written: %s" % os.listdir(d))


def damaged_copies(d, demo):
    page = 4096
    size = os.path.getsize(demo)
    assert size >= 8 * page

    def patched(name, edits, length=None):
        path = os.path.join(d, name)
        data = bytearray(content(demo))
        for offset, payload in edits:
            data[offset:offset + len(payload)] = payload
        if length is not None:
            data = data[:length]
        with open(path, "wb") as f:
            f.write(data)
        return path

    copies = {
        # b-tree page headers of pages 2 to 6 overwritten with nonsense
        "bytes flipped": patched("flipped.db", [(p * page, bytes([0xA7, 0x5C, 0xFF, 0x13, 0x77, 0xE1, 0x09, 0xBB]))
                                               for p in range(1, 6)]),
        "pages zeroed": patched("zeroed.db", [(2 * page, bytes(3 * page))]),
        "header damaged": patched("header.db", [(16, b"\x00\x03"), (21, b"\x10\x10\x10")]),
        "truncated": patched("truncated.db", [], length=size // 3),
        "schema page zeroed": patched("schema.db", [(100, bytes(page - 100))]),
    }
    text = os.path.join(d, "notes.db")
    with open(text, "w") as f:
        f.write("not a database at all\n" * 400)
    copies["not a database"] = text
    other = os.path.join(d, "other.db")
    con = sqlite3.connect(other)
    con.execute("CREATE TABLE recipes(name TEXT)")
    con.execute("INSERT INTO recipes VALUES ('soup')")
    con.commit()
    con.close()
    copies["another program's database"] = other
    return copies


def damaged_files(d):
    demo = make_demo(d)
    for kind, path in damaged_copies(d, demo).items():
        before = content(path)
        code, out, err = run("check", path)
        expect(code == 3, "check of %s exits 3 (%d, %s %s)" % (kind, code, out, err))
        expect("integrity: damaged" in out or "holds no Presenzo database" in out or "is not a database file" in out,
               "check of %s says what is wrong: %s" % (kind, out))
        if kind == "another program's database":
            expect("holds no Presenzo database" in out, "check names another program's database: %s" % out)
        target = path + ".copy"
        code, out, err = run("backup", path, target)
        expect(code == 1 and err.strip(), "backup of %s refused (%d)" % (kind, code))
        expect(not os.path.exists(target), "backup of %s wrote nothing" % kind)
        code, out, err = run("add-employee", path, "Nobody")
        expect(code == 1 and err.strip(), "add-employee into %s refused (%d %s)" % (kind, code, out))
        expect(content(path) == before, "add-employee left %s as it was" % kind)
        leftovers = [n for n in os.listdir(d) if n.startswith(os.path.basename(path)) and n != os.path.basename(path)]
        expect(not leftovers, "nothing written beside %s: %s" % (kind, leftovers))


def crash_while_writing(path):
    # A writer that ends half-way through a transaction, leaving its journal behind.
    script = ("import sqlite3, os, signal\n"
              "con = sqlite3.connect(%r, isolation_level=None)\n"
              "con.execute('PRAGMA cache_size=1')\n"
              "con.execute('BEGIN')\n"
              "con.execute(\"UPDATE employees SET employee_name = employee_name || ' (changed)'\")\n"
              "con.execute('CREATE TABLE filler(x)')\n"
              "con.execute('INSERT INTO filler SELECT randomblob(2000) FROM employees, employees')\n"
              "os.kill(os.getpid(), signal.SIGKILL)\n") % path
    subprocess.run([sys.executable, "-c", script])


def hot_journal(d):
    demo = make_demo(d)
    names = employees(demo)
    for command in ["check", "backup", "add-employee"]:
        path = os.path.join(d, command + ".db")
        shutil.copy(demo, path)
        crash_while_writing(path)
        expect(os.path.getsize(path + "-journal") > 0, "a journal was left for %s" % command)
        args = {"check": ("check", path), "backup": ("backup", path, path + ".copy"),
                "add-employee": ("add-employee", path, "Newcomer")}[command]
        code, out, err = run(*args)
        expect(code == 0, "%s after a crashed writer works (%d, %s %s)" % (command, code, out, err))
        expect(not os.path.exists(path + "-journal") or os.path.getsize(path + "-journal") == 0,
               "%s rolled the journal back" % command)
        expected = names + ([("Newcomer",)] if command == "add-employee" else [])
        expect(employees(path) == expected, "%s sees the rows from before the crash" % command)
        if command == "backup":
            expect(employees(path + ".copy") == names, "the backup holds the rows from before the crash")


def files_only_read(d):
    demo = make_demo(d)
    newer = os.path.join(d, "newer.db")
    shutil.copy(demo, newer)
    con = sqlite3.connect(newer)
    con.execute("PRAGMA user_version = 99")
    con.commit()
    con.close()
    wal = os.path.join(d, "wal.db")
    shutil.copy(demo, wal)
    con = sqlite3.connect(wal)
    con.execute("PRAGMA journal_mode=WAL")
    con.close()
    for path, reason in [(newer, "newer version"), (wal, "write-ahead-log")]:
        before = content(path)
        code, _, err = run("add-employee", path, "Nobody")
        expect(code == 1 and reason in err, "add-employee refuses %s (%d, %s)" % (path, code, err))
        code, _, err = run("set-password", path, employees(path)[0][0], stdin=b"secret\nsecret\n")
        expect(code == 1 and reason in err, "set-password refuses %s (%d, %s)" % (path, code, err))
        expect(content(path) == before, "%s was left as it was" % path)


def command_line(d):
    demo = make_demo(d)
    names = employees(demo)
    for args in [("add-employee", demo, "--level"), ("add-employee", demo, "Ann", "--lvl", "2"),
                 ("add-employee", demo, "Ann", "--level", "7"), ("add-employee", demo, "A" * 51),
                 ("add-employee", demo, "Ann\nLee"), ("add-employee", demo, "Ann\x07"), ("add-employee", demo),
                 ("check", demo, "--level", "2"), ("frobnicate", demo)]:
        code, out, err = run(*args)
        expect(code == 2 and err.startswith("presenzo-dbtool: ") and "usage:" in err,
               "%r is a wrong command line, said before the usage (%d, %s)" % (args, code, err[:80]))
    expect(employees(demo) == names, "no employee was added by a wrong command line")
    code, out, _ = run("add-employee", demo, "--", "-h")
    expect(code == 0 and employees(demo)[-1] == ("-h",), "-- ends the options (%d, %s)" % (code, out))
    code, out, _ = run("add-employee", demo, "B" * 50, "--level", "2")
    expect(code == 0 and employees(demo)[-1] == ("B" * 50,), "a name of 50 characters is taken")


def arguments_before_passwords(d):
    demo = make_demo(d)
    for args in [("create-admin", demo, "Chief"), ("create-admin", os.path.join(d, "new.db"), "A" * 60),
                 ("create-admin", os.path.join(d, "missing", "new.db"), "Chief"),
                 ("set-password", os.path.join(d, "nothing.db"), "Chief")]:
        code, out, err = run(*args, stdin=b"secret\nsecret\n")
        expect(code in (1, 2) and "New password" not in err, "%r refused before asking (%d, %s)" % (args, code, err))
    expect(sorted(os.listdir(d)) == ["demo.db"], "nothing was written: %s" % os.listdir(d))


def creates_at_once(d):
    for round_ in range(10):
        path = os.path.join(d, "twice%d.db" % round_)
        procs = [subprocess.Popen([TOOL, command, path], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                 for command in ("create", "demo")]
        codes = [p.wait() for p in procs]
        expect(codes.count(0) == 1, "exactly one of two creates of one file succeeds: %s" % codes)
        expect(os.path.isfile(path), "the winner's file stays")
        if os.path.isfile(path):
            expect(rows(path, "PRAGMA integrity_check") == [("ok",)], "the winner's file is complete")
    leftovers = [n for n in os.listdir(d) if not n.endswith(".db")]
    expect(not leftovers, "no partial files are left: %s" % leftovers)


def complete(path, kind, reference):
    try:
        if rows(path, "PRAGMA integrity_check") != [("ok",)]:
            return False
        if kind == "create-admin":
            return rows(path, "SELECT count(*) FROM employees WHERE security_level=3 AND password<>''") == [(1,)]
        return employees(path) == reference
    except sqlite3.DatabaseError:
        return False


def killed_runs(d):
    demo = make_demo(d)
    reference = employees(demo)
    rounds = int(os.environ.get("DBTOOL_KILL_ROUNDS", "50"))
    rng = random.Random(int(os.environ.get("DBTOOL_KILL_SEED", "36")))
    durations = {}
    for kind in ["backup", "demo", "create-admin"]:
        started = time.monotonic()
        run(*{"backup": ("backup", demo, os.path.join(d, "t.db")), "demo": ("demo", os.path.join(d, "t.db")),
              "create-admin": ("create-admin", os.path.join(d, "t.db"), "Chief")}[kind], stdin=b"pw\npw\n")
        durations[kind] = time.monotonic() - started
        os.remove(os.path.join(d, "t.db"))
    for round_ in range(rounds):
        for kind in ["backup", "demo", "create-admin"]:
            target = os.path.join(d, "%s-%d.db" % (kind, round_))
            args = {"backup": ("backup", demo, target), "demo": ("demo", target),
                    "create-admin": ("create-admin", target, "Chief")}[kind]
            p = subprocess.Popen([TOOL, *args], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
            p.stdin.write(b"pw\npw\n")
            p.stdin.flush()
            time.sleep(rng.uniform(0, durations[kind]))
            p.send_signal(signal.SIGKILL)
            p.wait()
            p.stdin.close()
            if os.path.exists(target):
                expect(complete(target, kind, reference if kind != "create-admin" else None),
                       "%s killed in round %d left a complete file or none" % (kind, round_))


def unicode_names(d):
    demo = make_demo(d)
    code, _, err = run("add-employee", demo, "Zoë")
    expect(code == 0, "Zoë is added (%s)" % err)
    for twin in ["ZOË", "zoë", "Zoe\u0308"]:
        code, _, err = run("add-employee", demo, twin)
        expect(code == 1 and "already an employee" in err, "%s is refused as a duplicate of Zoë (%d, %s)" % (twin, code, err))
    con = sqlite3.connect(demo)
    con.execute("INSERT INTO employees (employee_name,checked_in,time_back,date_back,time_left,comment,password,"
                "security_level) VALUES ('Sam Lee',0,0,0,0,'','',1), ('SAM LEE',0,0,0,0,'','',1)")
    con.commit()
    con.close()
    before = rows(demo, "SELECT id, password FROM employees ORDER BY id")
    code, _, err = run("set-password", demo, "sam lee", stdin=b"secret\nsecret\n")
    expect(code == 1 and "2 employees are named" in err, "an ambiguous name is refused (%d, %s)" % (code, err))
    expect(rows(demo, "SELECT id, password FROM employees ORDER BY id") == before, "no password was changed")
    code, _, err = run("set-password", demo, "zoË", stdin=b"secret\nsecret\n")
    expect(code == 0, "a name in other case finds the one employee (%d, %s)" % (code, err))
    expect(rows(demo, "SELECT password<>'' FROM employees WHERE employee_name='Zoë'") == [(1,)], "Zoë has a password")


def non_utf8_names(d):
    demo = make_demo(d)
    latin1 = os.path.join(d.encode(), b"caf\xe9.db")
    before = sorted(os.listdir(d.encode()))
    for args in [(b"create", latin1), (b"demo", latin1), (b"backup", demo.encode(), latin1)]:
        code, _, err = run(*args)
        expect(code == 1 and "caf\\xe9.db" in err and "not UTF-8" in err,
               "%s refuses a name that is not UTF-8 (%d, %s)" % (args[0], code, err))
        expect(sorted(os.listdir(d.encode())) == before, "%s made no file under another name" % args[0])
    shutil.copy(demo, latin1)
    for args in [(b"check", latin1), (b"add-employee", latin1, b"Ann")]:
        code, _, err = run(*args)
        expect(code == 1 and "caf\\xe9.db" in err and "no database file" not in err,
               "%s names the file it cannot take instead of calling it missing (%d, %s)" % (args[0], code, err))
    expect(content(latin1) == content(demo), "the file was left as it was")


def backup_progress(d):
    demo = make_demo(d)
    code, out, err = run("backup", demo, os.path.join(d, "piped.db"))
    expect(code == 0 and "%" not in out + err, "a backup into a pipe shows no progress (%d, %r)" % (code, out + err))
    p, master, slave = terminal_session('exec "$0" backup demo.db shown.db', d)
    seen = [b""]
    read_until(master, b"100%", seen)
    code = p.wait(timeout=60)
    expect(code == 0, "the backup on a terminal is done (%s)" % code)
    expect(b"Copying:" in seen[0], "the terminal shows how far the copy is: %r" % seen[0])
    expect(content(os.path.join(d, "shown.db")) == content(os.path.join(d, "piped.db")), "both copies are the same")
    os.close(master)
    os.close(slave)


def piped_passwords(d):
    code, _, err = run("create-admin", os.path.join(d, "a.db"), "Chief", stdin=b"one\ntwo\n")
    lines = err.splitlines()
    expect(code == 1 and len(lines) == 3 and lines[0].startswith("New password for Chief:")
           and lines[1].startswith("The same password again:") and lines[2].startswith("presenzo-dbtool: "),
           "prompts and the error stand on lines of their own: %r" % err)
    expect(not os.path.exists(os.path.join(d, "a.db")), "nothing was made")


def terminal_session(script, d):
    master, slave = os.openpty()

    def own_terminal():
        for number in (signal.SIGINT, signal.SIGQUIT, signal.SIGTSTP, signal.SIGTERM):
            signal.signal(number, signal.SIG_DFL)
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    p = subprocess.Popen(["bash", "-c", script, TOOL], stdin=slave, stdout=slave, stderr=slave,
                         preexec_fn=own_terminal, cwd=d)
    return p, master, slave


def read_until(master, marker, seen):
    deadline = 60
    while marker not in seen[0]:
        ready, _, _ = select.select([master], [], [], deadline)
        if not ready:
            raise AssertionError("the terminal never showed %r: %r" % (marker, seen[0]))
        seen[0] += os.read(master, 4096)


def echo_on(slave):
    return bool(termios.tcgetattr(slave)[3] & termios.ECHO)


def wait_for_echo(slave, on):
    for _ in range(2000):
        if echo_on(slave) == on:
            return True
        time.sleep(0.005)
    return False


def terminal_signals(d):
    demo = make_demo(d)
    name = employees(demo)[0][0]
    before = rows(demo, "SELECT password FROM employees ORDER BY id")
    # Ctrl-C at the prompt ends the tool with the terminal as it was.
    p, master, slave = terminal_session('exec "$0" set-password demo.db "%s"' % name, d)
    seen = [b""]
    read_until(master, b"New password", seen)
    expect(wait_for_echo(slave, False), "echo is off at the prompt")
    os.write(master, b"hush")
    os.write(master, b"\x03")
    code = p.wait(timeout=60)
    expect(code == -signal.SIGINT, "Ctrl-C ends the tool (%s)" % code)
    expect(echo_on(slave), "echo is back after Ctrl-C")
    expect(b"hush" not in seen[0], "nothing typed was shown: %r" % seen[0])
    expect(rows(demo, "SELECT password FROM employees ORDER BY id") == before, "Ctrl-C changed nothing")
    os.close(master)
    os.close(slave)
    # Ctrl-Z stops it with echo on; fg asks on with echo off again.
    p, master, slave = terminal_session(
        'set -m; "$0" set-password demo.db "%s"; echo "[stopped:$?]"; read go; fg; echo "[done:$?]"' % name, d)
    seen = [b""]
    read_until(master, b"New password", seen)
    expect(wait_for_echo(slave, False), "echo is off at the prompt")
    os.write(master, b"sec")
    os.write(master, b"\x1a")
    read_until(master, b"[stopped:", seen)
    expect(echo_on(slave), "echo is on while the tool is stopped")
    os.write(master, b"\n")
    expect(wait_for_echo(slave, False), "echo is off again after fg")
    os.write(master, b"secret1\n")
    read_until(master, b"again", seen)
    os.write(master, b"secret1\n")
    read_until(master, b"[done:", seen)
    p.wait()
    expect(b"[done:0]" in seen[0], "the password was set after fg: %r" % seen[0])
    expect(b"sec" not in seen[0], "nothing typed was shown: %r" % seen[0])
    expect(echo_on(slave), "echo is on at the end")
    expect(rows(demo, "SELECT password FROM employees ORDER BY id") != before, "the password was stored")
    os.close(master)
    os.close(slave)


CASES = {f.__name__: f for f in [uri_names, journal_targets, not_file_names, damaged_files, hot_journal, files_only_read,
                                  command_line, arguments_before_passwords, creates_at_once, killed_runs,
                                  unicode_names, non_utf8_names, backup_progress, piped_passwords,
                                  terminal_signals]}

if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as folder:
        CASES[sys.argv[2]](folder)
    if failures:
        print("%d failure(s)" % len(failures))
        sys.exit(1)
    print("passed")
