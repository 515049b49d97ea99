#pragma once

#include <QString>
#include <QStringList>

class QueryTableModel;

// The guards of the SQL file commands: they look at the upper-cased text only; the statement runs
// as it is written.
// Opening: a text holding "INSERT", "UPDATE" or "DELETE" anywhere (inside words too) is refused.
bool IsActionStatementText(const QString& Text);
// Executing: a text holding "SELECT " is refused.
bool IsSelectStatementText(const QString& Text);

// The CSV text of every row of the model (read to its end), one line per row, each ending in CR LF:
// every value's text in double quotes with inner quotes doubled and line breaks turned into spaces,
// NULL as "".
QString DataSetToCSV(QueryTableModel& DataSet);
// Writes DataSetToCSV to a file in the system's 8-bit code page without a byte-order mark,
// replacing it. Throws FileError.
void ExportDataSetToCSV(const QString& FileName, QueryTableModel& DataSet);

// One INSERT statement per row of the model: "INSERT INTO table VALUES (...);". Texts are quoted
// with inner quotes doubled and line breaks turned into spaces; numbers use "." whatever the
// locale; dates and times are written as their stored day counts (quoted), so that the script
// restores exactly what the table held; NULL is written NULL.
QStringList DataSetToSQL(QueryTableModel& DataSet, const QString& Table);
// Writes DataSetToSQL in UTF-16 little-endian with a byte-order mark, lines ending in CR LF.
void ExportDataSetToSQL(const QString& FileName, QueryTableModel& DataSet, const QString& Table);
