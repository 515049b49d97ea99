#pragma once

#include <QString>
#include <functional>

class TStore;

// Asked after every record: (records done, records in all); false cancels the import.
using TImportProgress = std::function<bool(int Done, int Total)>;

// Appends the lines of a comma-separated file (as the import wizard writes it) to a table: value i
// of a line feeds column i, the autoincrement column's value is skipped (its place must still be
// there), blank lines are skipped and so is the first line when it holds the column titles. Every
// line is written in one transaction: on the first error nothing is kept and an AppError names the
// line, the column and the value; a cancelled import keeps nothing and returns -1. Returns the
// number of records added; a missing file adds none.
int ImportCSVFileIntoTable(TStore& Store, const QString& FileName, const QString& Table, bool SkipTitleLine = false,
                           const TImportProgress& Progress = {});
