#!/usr/bin/env python3
"""Runs presenzo-dbtool's report commands as a process on a real data folder.
Usage: report_command_test.py TOOL REPORTS_FOLDER CASE"""
import csv
import datetime
import html as html_module
import io
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

TOOL = os.path.abspath(sys.argv[1])
SHIPPED_REPORTS = os.path.abspath(sys.argv[2])
failures = []
# Fixed locale and zone, so that dates, numbers and hours read the same on every machine (Qt holds
# the locale data itself; no system locale needs to be installed).
ENV = dict(os.environ, LC_ALL="en_GB.UTF-8", LANG="en_GB.UTF-8", TZ="UTC")
ENV.pop("QT_QPA_PLATFORM", None)


def run(*args, stdin=b""):
    p = subprocess.run([TOOL, *args], input=stdin, capture_output=True, env=ENV, timeout=300)
    return p.returncode, p.stdout, p.stderr.decode(errors="replace")


def expect(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def data_folder(d):
    folder = os.path.join(d, "Data")
    os.makedirs(folder)
    shutil.copytree(SHIPPED_REPORTS, os.path.join(folder, "Reports"))
    code, _, err = run("demo", os.path.join(folder, "presenzo.mdb"))
    assert code == 0, err
    return folder


def query(folder, sql, *params):
    con = sqlite3.connect("file:%s?mode=ro" % os.path.join(folder, "presenzo.mdb"), uri=True)
    try:
        return con.execute(sql, params).fetchall()
    finally:
        con.close()


def days(day):
    """A date as the database stores it: days since 30 December 1899."""
    return (day - datetime.date(1899, 12, 30)).days


def last_month():
    first = datetime.date.today().replace(day=1)
    start = (first - datetime.timedelta(days=1)).replace(day=1)
    return start, first


def pdf_text(path, layout=True):
    return subprocess.run(["pdftotext", *(["-layout"] if layout else []), path, "-"], capture_output=True,
                          check=True).stdout.decode()


def files_in(folder):
    return sorted(os.listdir(folder))


def time_audit_month(d):
    folder = data_folder(d)
    start, end = last_month()
    month = start.strftime("%Y-%m")
    rows = query(folder, "SELECT e.employee_name, count(*), sum((t.time_out - t.time_in) * 24) FROM time_audit t "
                 "JOIN employees e ON e.id = t.employee_id WHERE t.time_in >= ? AND t.time_in < ? GROUP BY e.id",
                 days(start), days(end))
    expect(len(rows) >= 2, "the demo data has intervals of several employees last month: %r" % rows)
    out = os.path.join(d, "hours.pdf")
    code, stdout, err = run("report", folder, "Time Audit", "--month", month, "--out", out)
    expect(code == 0 and stdout == b"", "the report is written and nothing goes to standard output (%d, %s)" % (code, err))
    text = pdf_text(out)
    for name, count, hours in rows:
        expect(name in text, "%s, who has intervals that month, is in the report" % name)
        expect("Total %.2f h" % hours in text, "%s's month total %.2f h is in the report" % (name, hours))
    total = sum(r[1] for r in rows)
    expect("All employees: %d intervals" % total in text, "the month's %d intervals are counted" % total)
    expect("{:,.2f} h".format(sum(r[2] for r in rows)) in text, "the month's hours are totalled")
    others = [r[0] for r in query(folder, "SELECT employee_name FROM employees")]
    name = rows[0][0]
    code, _, err = run("report", folder, "Time Audit", "--month", month, "--employee", name.upper(),
                       "--out", out)
    text = pdf_text(out)
    expect(code == 0 and name in text, "--employee narrows the report to %s (%d, %s)" % (name, code, err))
    expect(not any(o in text for o in others if o != name), "no other employee is in the narrowed report")
    expect("All employees: %d intervals" % rows[0][1] in text, "the narrowed report counts only %s's intervals" % name)


def csv_rows(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.reader(f, delimiter=";"))


def every_report(d):
    folder = data_folder(d)
    code, listing, err = run("reports", folder)
    names = [line.split("\t")[0] for line in listing.decode().splitlines()]
    shipped = sorted(os.path.relpath(os.path.join(r, f), SHIPPED_REPORTS)[:-4]
                     for r, _, fs in os.walk(SHIPPED_REPORTS) for f in fs if f.endswith(".fr3"))
    expect(code == 0 and sorted(names) == shipped, "reports lists every shipped report: %r (%s)" % (names, err))
    start, end = last_month()
    span = ["--from", start.isoformat(), "--to", (end - datetime.timedelta(days=1)).isoformat()]
    always = ["--from", "2000-01-01", "--to", "2100-01-01"]
    for line in listing.decode().splitlines():
        name, _, choices = line.split("\t")
        choice = always if "--from" in choices else []
        texts = {}
        for ext in ["pdf", "html", "csv"]:
            out = os.path.join(d, "out." + ext)
            code, _, err = run("report", folder, name, *choice, "--out", out)
            expect(code == 0 and os.path.getsize(out) > 0, "%s is written as %s (%d, %s)" % (name, ext, code, err))
            texts[ext] = pdf_text(out, layout=False) if ext == "pdf" else open(out, encoding="utf-8").read()
        pdf = " ".join(texts["pdf"].split())
        html = " ".join(html_module.unescape(re.sub(r"<[^>]+>", " ", texts["html"])).split())
        for row in csv_rows(os.path.join(d, "out.csv")):
            for field in row:
                if field and "\n" not in field:
                    expect(" ".join(field.split()) in pdf, "%s: the CSV's %r is in the PDF too" % (name, field))
                    expect(" ".join(field.split()) in html,
                           "%s: the CSV's %r is in the HTML too" % (name, field))
    out = os.path.join(d, "audit.csv")
    code, _, err = run("report", folder, "Time Audit", *span, "--out", out)
    intervals = query(folder, "SELECT count(*) FROM time_audit WHERE employee_id IS NOT NULL AND time_in >= ? AND "
                      "time_in < ?", days(start), days(end))[0][0]
    expect(len(csv_rows(out)) == intervals, "the CSV holds one line per interval of the range: %d, %d"
           % (len(csv_rows(out)), intervals))


def standard_output(d):
    folder = data_folder(d)
    code, stdout, err = run("report", folder, "Employee List", "--out", "-", "--format", "csv")
    expect(code == 0 and err == "", "the report goes to standard output (%d, %s)" % (code, err))
    out = os.path.join(d, "list.csv")
    run("report", folder, "Employee List", "--out", out)
    expect(stdout == open(out, "rb").read(), "standard output holds exactly the document")
    code, stdout, err = run("report", folder, "Employee List", "--out", "-", "--format", "pdf")
    expect(code == 0 and stdout.startswith(b"%PDF"), "a PDF goes to standard output too")
    expect(files_in(d) == ["Data", "list.csv"], "nothing else was written: %r" % files_in(d))


def errors(d):
    folder = data_folder(d)
    existing = os.path.join(d, "old.pdf")
    with open(existing, "wb") as f:
        f.write(b"yesterday's report")
    a_file = os.path.join(d, "plain")
    open(a_file, "w").close()
    a_folder = os.path.join(d, "folder.pdf")
    os.mkdir(a_folder)
    cases = [
        (("Nope",), 1, "There is no report Nope"),
        (("../Data/presenzo",), 2, "is not a report name"),
        (("Time Audit", "--from", "2026-02-30"), 2, '--from "2026-02-30" is not a date'),
        (("Time Audit", "--month", "2026-13"), 2, '--month "2026-13" is not a month'),
        (("Time Audit", "--from", "2026-03-02", "--to", "2026-03-01"), 2, "The From date should be earlier"),
        (("Time Audit", "--month", "2026-03", "--to", "2026-03-31"), 2, "--month stands for --from and --to"),
        (("Time Audit", "--employee", "Nobody Here"), 1, "There is no employee Nobody Here."),
        (("Time Audit", "--resource", "Van"), 2, "takes no resources"),
        (("Time Audit", "--sort", "salary"), 2, 'has no field "salary"'),
        (("Time Audit", "--set", "Signature=me"), 2, "asks for no value Signature"),
        (("Attendance/Hours Worked", "--month", "2026-03"), 2, "takes no dates"),
        (("Time Audit", "--format", "doc"), 2, 'There is no format "doc"'),
        (("Time Audit", "--bogus"), 2, "Unknown option 'bogus'"),
    ]
    for args, exit_code, message in cases:
        code, stdout, err = run("report", folder, *args, "--out", existing)
        lines = err.strip().splitlines()
        expect(code == exit_code and len(lines) == 1 and message in lines[0],
               "%r: exit %d and one line saying %r (%d, %r)" % (args, exit_code, message, code, err))
        expect(stdout == b"", "%r: nothing on standard output" % (args,))
        expect(open(existing, "rb").read() == b"yesterday's report", "%r: the old file is left as it was" % (args,))
    for out, message in [(os.path.join(d, "missing", "x.pdf"), "does not exist"),
                         (os.path.join(a_file, "x.pdf"), "does not exist"), (a_folder, "is a folder")]:
        code, _, err = run("report", folder, "Employee List", "--out", out)
        expect(code == 1 and message in err, "writing to %s is refused (%d, %s)" % (out, code, err))
    code, _, err = run("report", os.path.join(d, "nowhere"), "Time Audit", "--out", existing)
    expect(code == 1 and "There is no data folder" in err, "a missing data folder is said (%d, %s)" % (code, err))
    expect(files_in(d) == ["Data", "folder.pdf", "old.pdf", "plain"], "no file was left behind: %r" % files_in(d))
    expect(files_in(folder) == ["Reports", "presenzo.mdb"], "nothing was left in the data folder: %r" % files_in(folder))
    broken = os.path.join(folder, "Reports", "Broken.fr3")
    with open(broken, "w") as f:
        f.write('<?xml version="1.0"?><TfrxReport><Variables><item Name="SQL" Value="SELECT missing_column FROM no_such_table"/>'
                '</Variables><TfrxReportPage Name="Page1"/></TfrxReport>')
    code, _, err = run("report", folder, "Broken", "--out", existing)
    expect(code == 1 and "The report Broken could not be made" in err and "no_such_table" in err,
           "a template whose query fails is said (%d, %s)" % (code, err))
    expect(open(existing, "rb").read() == b"yesterday's report", "the old file is left as it was")


def locked_database(d):
    folder = data_folder(d)
    out = os.path.join(d, "list.pdf")
    holder = sqlite3.connect(os.path.join(folder, "presenzo.mdb"), isolation_level=None, check_same_thread=False)
    holder.execute("BEGIN EXCLUSIVE")
    started = time.monotonic()
    code, _, err = run("report", folder, "Employee List", "--out", out)
    waited = time.monotonic() - started
    expect(code == 1 and "busy" in err and len(err.strip().splitlines()) == 1,
           "a database locked for good is said in one line (%d, %s)" % (code, err))
    expect(waited > 5, "the tool waited for the lock as the program does (%.1f s)" % waited)
    expect(not os.path.exists(out), "no report was written")
    threading.Timer(2.0, lambda: holder.execute("ROLLBACK")).start()
    code, _, err = run("report", folder, "Employee List", "--out", out)
    expect(code == 0 and os.path.exists(out), "a lock released meanwhile only delays the report (%d, %s)" % (code, err))
    holder.close()


def messages_with_security(d):
    folder = data_folder(d)
    with open(os.path.join(folder, "Presenzo.ini"), "w") as f:
        f.write("[Options]\nSecurity=1\n")
    people = query(folder, "SELECT e.id, e.employee_name FROM employees e WHERE EXISTS (SELECT 1 FROM messages m "
                   "WHERE m.employee_to_id = e.id)")
    expect(people, "the demo data has messages")
    reader_id, reader = people[0]
    code, _, err = run("set-password", os.path.join(folder, "presenzo.mdb"), reader, stdin=b"s3cret\ns3cret\n")
    expect(code == 0, "a password is set (%s)" % err)
    subjects = [r[0] for r in query(folder, "SELECT subject FROM messages")]
    mine = [r[0] for r in query(folder, "SELECT subject FROM messages WHERE employee_to_id = ? OR employee_from_id = ?",
                                reader_id, reader_id)]
    year = ["--from", "2000-01-01", "--to", "2100-01-01"]
    out = os.path.join(d, "messages.csv")
    code, _, err = run("report", folder, "Messages", *year, "--out", out)
    shown = open(out, encoding="utf-8").read()
    expect(code == 0 and "give --as NAME" in err, "without --as the tool says why no message is shown (%d, %s)" % (code, err))
    expect(not any(s in shown for s in subjects), "without --as no message is shown")
    code, _, err = run("report", folder, "Messages", *year, "--as", reader, "--out", out, stdin=b"s3cret\n")
    shown = open(out, encoding="utf-8").read()
    expect(code == 0, "--as with the right password runs (%d, %s)" % (code, err))
    expect(all(s in shown for s in mine), "%s's messages are shown" % reader)
    expect(not any(s in shown for s in subjects if s not in mine), "nobody else's messages are shown")
    os.remove(out)
    code, _, err = run("report", folder, "Messages", *year, "--as", reader, "--out", out, stdin=b"wrong\n")
    expect(code == 1 and "password" in err and not os.path.exists(out),
           "a wrong password writes nothing (%d, %s)" % (code, err))


def parameters(d):
    folder = data_folder(d)
    with open(os.path.join(SHIPPED_REPORTS, "Who Is In.fr3"), encoding="utf-8") as f:
        template = f.read()
    template = template.replace('<item Name=" Presenzo"/>', '<item Name=" Presenzo"/>\n    <item Name="Signature" Value=""/>')
    template = re.sub(r'Text="Staff who arrived[^"]*"', 'Text="Signed by [Signature]"', template)
    os.makedirs(os.path.join(folder, "Reports", "Office"))
    with open(os.path.join(folder, "Reports", "Office", "Signed.fr3"), "w", encoding="utf-8") as f:
        f.write(template)
    code, listing, _ = run("reports", folder)
    expect("Office/Signed\tWho Is In\t" in listing.decode() and "--set Signature=" in listing.decode(),
           "the list names the value the report asks for: %r" % listing)
    out = os.path.join(d, "signed.pdf")
    code, _, err = run("report", folder, "Office/Signed", "--out", out)
    expect(code == 2 and "asks for Signature: give it with --set Signature=VALUE" in err and not os.path.exists(out),
           "a missing value is named, never asked for (%d, %s)" % (code, err))
    code, _, err = run("report", folder, "Office/signed", "--set", "Signature=Zoë O'Neill", "--out", out)
    expect(code == 0 and "Signed by Zoë O'Neill" in pdf_text(out), "the value given is in the report (%d, %s)" % (code, err))


def terminal_progress(d):
    folder = data_folder(d)
    code, _, err = run("report", folder, "Time Audit", "--month", last_month()[0].strftime("%Y-%m"), "--out",
                       os.path.join(d, "piped.pdf"))
    expect(code == 0 and err == "", "into a pipe the tool says nothing (%d, %r)" % (code, err))
    master, slave = os.openpty()
    p = subprocess.Popen([TOOL, "report", folder, "Time Audit", "--month", last_month()[0].strftime("%Y-%m"), "--out",
                          os.path.join(d, "shown.pdf")], stdin=slave, stdout=slave, stderr=slave, env=ENV)
    code = p.wait(timeout=120)
    os.close(slave)
    seen = b""
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:
            break
        if not chunk:
            break
        seen += chunk
    os.close(master)
    expect(code == 0 and b"Preparing Time Audit:" in seen and b"pages" in seen,
           "on a terminal the tool shows how far it is (%d, %r)" % (code, seen))


CASES = {f.__name__: f for f in [time_audit_month, every_report, standard_output, errors, locked_database,
                                  messages_with_security, parameters, terminal_progress]}

if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as folder:
        CASES[sys.argv[3]](folder)
    if failures:
        print("%d failure(s)" % len(failures))
        sys.exit(1)
    print("passed")
