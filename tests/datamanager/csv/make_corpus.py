#!/usr/bin/env python3
"""Writes the CSV corpus of the import tests.

The spreadsheet files under source/ are written here as flat OpenDocument spreadsheets (typed
cells: texts, dates, times, booleans, numbers, each with the number format of its locale) and
turned into CSV files by LibreOffice itself; the python-* files are written by Python's csv module,
the perl-* file by Perl's Text::CSV; the hand-* files are typed here byte for byte, to hold one
fault each. Run from anywhere: python3 make_corpus.py (needs soffice and libtext-csv-perl).
"""
import csv
import os
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "source")

# name, checked in, time back, date back, time left, comment, security level
STAFF = [
    ("Anna Müller", True, "08:05", "2024-03-04", "17:30", "Back after lunch", 1),
    ("Zoë O'Brien", False, "14:45", "1999-12-31", "09:00", 'Said "hi"\nsecond line', 2),
    ("  Jörg Weiß  ", True, None, None, None, "  two blanks each side  ", None),
    ("Señor Peña", False, "00:30", "2029-02-28", "23:59", "Costs €5 – paid", 3),
]

LOCALES = {
    # language, country, date pattern pieces, clock (12 or 24 hours)
    "en-US": ("en", "US", ("month", "/", "day", "/", "year2"), 12),
    "de-DE": ("de", "DE", ("day", ".", "month", ".", "year4"), 24),
    "fr-FR": ("fr", "FR", ("day", "/", "month", "/", "year2"), 24),
}


def date_style(pieces):
    parts = []
    for piece in pieces:
        if piece == "day":
            parts.append('<number:day number:style="long"/>')
        elif piece == "month":
            parts.append('<number:month number:style="long"/>')
        elif piece == "year2":
            parts.append("<number:year/>")
        elif piece == "year4":
            parts.append('<number:year number:style="long"/>')
        else:
            parts.append(f"<number:text>{piece}</number:text>")
    return "".join(parts)


def time_style(clock):
    body = ('<number:hours number:style="long"/><number:text>:</number:text>'
            '<number:minutes number:style="long"/>')
    if clock == 12:
        body += "<number:text> </number:text><number:am-pm/>"
    return body


def xml(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def text_cell(text):
    if text is None or text == "":
        return "<table:table-cell/>"
    lines = "".join(f"<text:p>{xml(line)}</text:p>" for line in text.split("\n"))
    # Blanks in a paragraph are kept only when written as text:s.
    lines = lines.replace("<text:p>  ", '<text:p><text:s text:c="2"/>').replace("  </text:p>", '<text:s text:c="2"/></text:p>')
    return f'<table:table-cell office:value-type="string">{lines}</table:table-cell>'


def fods(locale):
    language, country, pieces, clock = LOCALES[locale]
    rows = ["<table:table-row>" + "".join(text_cell(t) for t in (
        "employee_name", "checked_in", "time_back", "date_back", "time_left", "comment", "security_level")) +
        "</table:table-row>"]
    for name, checked, back, date, left, comment, level in STAFF:
        cells = [text_cell(name),
                 f'<table:table-cell table:style-name="ceB" office:value-type="boolean" '
                 f'office:boolean-value="{str(checked).lower()}"/>']
        for value, kind in ((back, "time"), (date, "date"), (left, "time")):
            if value is None:
                cells.append("<table:table-cell/>")
            elif kind == "time":
                h, m = value.split(":")
                cells.append(f'<table:table-cell table:style-name="ceT" office:value-type="time" '
                             f'office:time-value="PT{h}H{m}M00S"/>')
            else:
                cells.append(f'<table:table-cell table:style-name="ceD" office:value-type="date" '
                             f'office:date-value="{value}"/>')
        cells.append(text_cell(comment))
        cells.append("<table:table-cell/>" if level is None else
                     f'<table:table-cell office:value-type="float" office:value="{level}"/>')
        rows.append("<table:table-row>" + "".join(cells) + "</table:table-row>")
    return f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <number:date-style style:name="ND" number:language="{language}" number:country="{country}">{date_style(pieces)}</number:date-style>
  <number:time-style style:name="NT" number:language="{language}" number:country="{country}">{time_style(clock)}</number:time-style>
  <number:boolean-style style:name="NB" number:language="{language}" number:country="{country}"><number:boolean/></number:boolean-style>
  <style:style style:name="ceD" style:family="table-cell" style:data-style-name="ND"/>
  <style:style style:name="ceT" style:family="table-cell" style:data-style-name="NT"/>
  <style:style style:name="ceB" style:family="table-cell" style:data-style-name="NB"/>
 </office:automatic-styles>
 <office:body><office:spreadsheet><table:table table:name="Staff">
  {"".join(rows)}
 </table:table></office:spreadsheet></office:body>
</office:document>
'''


def libreoffice(locale, target, separator, charset):
    """LibreOffice's CSV filter: field separator, text delimiter (34 = "), character set
    (76 UTF-8, 65535 UTF-16, 1 Windows-1252), first line 1, cell formats, language, then
    'quote all text cells' false and 'save cell contents as shown' true."""
    source = os.path.join(SOURCE, f"staff-{locale}.fods")
    with open(source, "w", encoding="utf-8") as f:
        f.write(fods(locale))
    options = f"{separator},34,{charset},1,,0,false,true,true"
    with tempfile.TemporaryDirectory() as out, tempfile.TemporaryDirectory() as profile:
        subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to",
                        f'csv:Text - txt - csv (StarCalc):{options}', "--outdir", out, source],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.move(os.path.join(out, f"staff-{locale}.csv"), os.path.join(HERE, target))


def python_files():
    # UTF-16 with a byte-order mark, Tab between fields, Spanish words for true and false,
    # day/month/four-digit years, 24-hour times with seconds.
    with open(os.path.join(HERE, "python-utf16-tab-es.csv"), "w", encoding="utf-16", newline="") as f:
        writer = csv.writer(f, delimiter="\t")
        writer.writerow(["id", "employee_name", "checked_in", "time_back", "date_back", "time_left", "comment",
                         "password", "security_level"])
        for name, checked, back, date, left, comment, level in STAFF:
            y, m, d = date.split("-") if date else ("", "", "")
            writer.writerow(["", name, "sí" if checked else "no", back + ":00" if back else "",
                             f"{int(d)}/{int(m)}/{y}" if date else "", left + ":00" if left else "", comment, "",
                             "" if level is None else level])
    # UTF-8 without a mark, comma, ISO date-times without seconds and 12-hour ones, into time_audit.
    with open(os.path.join(HERE, "python-utf8-comma-timeaudit.csv"), "w", encoding="utf-8", newline="") as f:
        writer = csv.writer(f, quoting=csv.QUOTE_NONNUMERIC)
        for employee, time_in, time_out in ((1, "2024-03-04 08:05", "2024-03-04 12:30"),
                                            (2, "2024-03-04 13:15", None),
                                            (1, "2024-03-05 07:59", "2024-03-05 05:01 PM")):
            writer.writerow([None, employee, None, None, time_in, time_out])


def perl_file():
    # Windows-1252, semicolon, every field quoted; German words, day.month.two-digit years.
    script = r'''
use strict; use warnings; use Text::CSV; use Encode;
my $csv = Text::CSV->new({ binary => 1, sep_char => ";", eol => "\r\n", always_quote => 1 });
open(my $fh, ">:raw", $ARGV[0]) or die;
my @rows = (
  ["", "Anna M\x{fc}ller", "wahr", "8:05", "04.03.24", "17:30", "Back after lunch", "", 1],
  ["", "Zo\x{eb} O'Brien", "falsch", "14:45", "31.12.99", "9:00", "Said \"hi\"\r\nsecond line", "", 2],
  ["", "Se\x{f1}or Pe\x{f1}a", "falsch", "0:30", "28.02.29", "23:59", "Costs \x{20ac}5 \x{2013} paid", "", 3],
);
for my $row (@rows) { $csv->combine(@$row) or die; print $fh encode("cp1252", $csv->string()); }
close $fh;
'''
    subprocess.run(["perl", "-e", script, os.path.join(HERE, "perl-cp1252-semicolon-de.csv")], check=True)


HAND = {
    # A UTF-8 file with one line saved in Latin-1 ("ü" as the single byte FC).
    "hand-mixed-utf8-latin1.csv": b'"","M\xc3\xbcller"\r\n"","Weiss"\r\n"","M\xfcller"\r\n',
    "hand-unclosed-quote.csv": b'"","Ann","1"\r\n"","Bob,0\r\n',
    "hand-short-row.csv": b'"","Ann","1"\r\n"","Bob"\r\n',
    "hand-long-row.csv": b'"","Ann","1"\r\n"","Bob","0","extra"\r\n',
    "hand-text-after-quote.csv": b'"","Ann" Smith,"1"\r\n',
    "hand-nul-byte.csv": b'"","Ann","1"\r\n"","B\x00b","0"\r\n',
    # A title line, a blank line, a quoted line break and NULL beside an empty text.
    "hand-title-breaks-nulls.csv": (b'id,employee_name,checked_in,time_back,date_back,time_left,comment,password,'
                                    b'security_level\r\n\r\n,"Line\r\nbreak",TRUE,,,,"",,\r\n,Plain,FALSE,,,,,,4\n'),
}


def main():
    os.makedirs(SOURCE, exist_ok=True)
    libreoffice("en-US", "calc-utf8-comma-en-us.csv", 44, 76)
    libreoffice("de-DE", "calc-utf16-tab-de.csv", 9, 65535)
    libreoffice("fr-FR", "calc-cp1252-semicolon-fr.csv", 59, 1)
    python_files()
    perl_file()
    for name, data in HAND.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
