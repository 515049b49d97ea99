#pragma once

#include <QString>
#include <QStringList>

class QueryTableModel;
class TDM;
class TStore;

// The clipboard line of one record: every value in double quotes with inner double quotes doubled,
// joined by commas. A line break inside a value stays inside its quotes, so the value survives a
// copy and paste; NULL and the empty text both give "".
QString RecordLine(const QStringList& Values);

// The record lines of a clipboard text: split at line breaks outside double quotes. A text whose
// quotes do not pair up (values copied without escaping) is split at every line break.
QStringList SplitRecordLines(const QString& Text);

// The values of one record line. A line of the escaped form is read strictly (doubled quotes, line
// breaks inside quotes); a line that is not (quotes copied as they were) is read field by field as
// ExtractCSVField reads it.
QStringList RecordFields(const QString& Line);

// Appends the records of a clipboard text to the model's table in one transaction: value i of a
// line feeds column i, autoincrement columns are skipped, blank lines are ignored. On the first
// failure nothing is kept and an AppError names the line and its text. Returns how many records
// were added. The model is read again either way.
int PasteRecords(TStore& Store, QueryTableModel& Model, const QString& Text);

// Replaces every occurrence of Find by Replace in one column of every row of a table; returns the
// number of rows changed (also kept in the data module's RowsAffected). Throws DatabaseError.
int ReplaceAll(TDM& DM, const QString& Table, const QString& Column, const QString& Find, const QString& Replace);
