#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include "util/Errors.h"

// Delimited text as other programs write it: the file's encoding, then records (not lines: a
// quoted field may hold line breaks), each field exactly what stands between its delimiters.

// A record that cannot be read: its message names the line and what is wrong.
class CsvFormatError : public AppError {
public:
    using AppError::AppError;
};

// The encodings the import wizard offers, by the names it shows.
QStringList ImportEncodingNames();
// The encoding a file's bytes are read in unless the user chooses another: its byte-order mark,
// else UTF-8 when all of it is valid UTF-8 (or when it holds UTF-8's characters of several bytes
// beside bytes that are not: a UTF-8 file with a line from elsewhere, which the reading then
// refuses by its line), else UTF-16 when every second byte is zero, else Windows-1252.
QString GuessImportEncoding(const QByteArray& Bytes);
// The text of the bytes in the named encoding, a byte-order mark of that encoding left out. Bytes
// that are not valid UTF-8 or UTF-16 refuse the file (CsvFormatError naming the line); a name the
// system cannot decode throws AppError.
QString DecodeImportText(const QByteArray& Bytes, const QString& Encoding);

struct TCsvSyntax {
    QChar delimiter = u',';
    QChar qualifier = u'"';  // a null QChar: fields are never quoted
};

struct TCsvRecord {
    int line = 0;  // where the record starts in the file, from 1
    // Each field as written, quotes taken off and doubled ones made single. An empty field without
    // quotes is a null QString; a quoted empty field ("") an empty, non-null one.
    QStringList fields;
};

// Every record of the text. Records end at a line break (CR LF, LF or CR) outside quotes; a
// record holding nothing but blanks is left out. Refuses (CsvFormatError, nothing returned) a
// quoted field that is not closed, text after a closing quote, a NUL character, and a record whose
// number of fields differs from the first record's. ReadBefore, when given, receives the records
// read before a refusal (for a preview).
QList<TCsvRecord> ReadCsvRecords(const QString& Text, const TCsvSyntax& Syntax,
                                 QList<TCsvRecord>* ReadBefore = nullptr);
