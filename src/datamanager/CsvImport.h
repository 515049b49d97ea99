#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "datamanager/ImportValues.h"

class TStore;

// Asked after every record: (records done, records in all); false cancels the import.
using TImportProgress = std::function<bool(int Done, int Total)>;

// One record to import: the line of the file it starts on and its fields (a null QString for an
// empty field without quotes, see ImportValue).
struct TImportRow {
    int line = 0;
    QStringList fields;
};

// Appends records to a table: field i feeds column i, the autoincrement column's field is skipped
// (its place must still be there), records whose fields are all empty are skipped. Every record
// is written in one transaction: on the first error nothing is kept and an AppError names the
// line, the column and the value; a cancelled import keeps nothing and returns -1. Returns the
// number of records added.
int ImportRecordsIntoTable(TStore& Store, const QString& Table, const QList<TImportRow>& Rows,
                           const TImportFormat& Format, const TImportProgress& Progress = {});

// Reads a comma-separated file as the program's own export writes it (its encoding by the byte-order
// mark, else UTF-8 when valid, else Windows-1252; records with quoted line breaks) and imports its
// records with ImportRecordsIntoTable, the first record left out when it holds the column titles.
// A malformed record refuses the whole file (CsvFormatError naming the line). A missing file adds
// nothing.
int ImportCSVFileIntoTable(TStore& Store, const QString& FileName, const QString& Table, bool SkipTitleLine = false,
                           const TImportProgress& Progress = {},
                           const TImportFormat& Format = TImportFormat::OfProgram());
