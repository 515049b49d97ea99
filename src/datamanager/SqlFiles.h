#pragma once

#include <QString>
#include <QStringList>

class QueryTableModel;
class TQuery;
class TStore;

// The guards of the SQL file commands: they look at the upper-cased text only; the statement runs
// as it is written.
// Opening: a text holding "INSERT", "UPDATE" or "DELETE" anywhere (inside words too) is refused.
bool IsActionStatementText(const QString& Text);
// Executing: a text holding the word SELECT outside text constants, quoted names and comments is
// refused.
bool IsSelectStatementText(const QString& Text);
// Executing: a file runs as one transaction, so statements that end, start or leave it (BEGIN,
// COMMIT, END, ROLLBACK, SAVEPOINT, RELEASE), attach other files or rebuild the file are refused.
// The refusal names the line of the first such statement; empty when there is none.
QString TransactionControlRefusal(const QString& Text);

// Opens the query read-only: a statement in it that would change the database fails.
void OpenQueryReadOnly(TStore& Store, TQuery& Query);

// The CSV text of every row of the model (read to its end), one record per row, each ending in
// CR LF, in field order without the LeftOut columns (names, letter case ignored): every value's
// text in double quotes with inner quotes doubled and line breaks kept, texts that a spreadsheet
// would take for a formula marked (TextForSpreadsheet), NULL as nothing between the commas. With
// TitleRow the column names come first, in double quotes, as a record of their own.
QString DataSetToCSV(QueryTableModel& DataSet, const QStringList& LeftOut = {}, bool TitleRow = false);
// Writes DataSetToCSV to a file in the system's 8-bit code page without a byte-order mark,
// replacing it. Throws FileError.
void ExportDataSetToCSV(const QString& FileName, QueryTableModel& DataSet, const QStringList& LeftOut = {},
                        bool TitleRow = false);
// The columns a CSV export of the table leaves out: the password hashes of employees (a CSV file
// goes to people and spreadsheets; the SQL export, which restores the table, keeps them).
QStringList ColumnsLeftOutOfCSV(const QString& Table);

// One INSERT statement per row of the model: "INSERT INTO table VALUES (...);". Texts are quoted
// with inner quotes doubled, line breaks written as char(13) and char(10) joined on with ||, so
// that every statement stays on one line; numbers use "." whatever the locale; dates and times
// are written as their stored day counts (quoted), so that the script restores exactly what the
// table held; NULL is written NULL.
QStringList DataSetToSQL(QueryTableModel& DataSet, const QString& Table);
// Writes DataSetToSQL in UTF-16 little-endian with a byte-order mark, lines ending in CR LF.
void ExportDataSetToSQL(const QString& FileName, QueryTableModel& DataSet, const QString& Table);
