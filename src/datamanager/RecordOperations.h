#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "data/ColumnKinds.h"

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

// The records a cut copied: their table, the key's name there, their keys and the clipboard text
// the cut wrote. Only a paste of that very text moves them.
struct TCutRecords {
    QString table;
    QString keyName;
    QList<QVariant> keys;
    QString text;
};

// Appends the records of a clipboard text to the model's table in one transaction: value i of a
// line feeds column i, autoincrement columns are skipped, blank lines are ignored. With a cut, the
// cut records are deleted (by key) in the same transaction. On the first failure nothing is kept
// and an AppError names the line and its text. Returns how many records were added. The model is
// read again either way.
int PasteRecords(TStore& Store, QueryTableModel& Model, const QString& Text, const TCutRecords* Cut = nullptr);

// Whether Replace All may work on a column of this kind: text only, never numbers, ids or dates.
bool IsReplaceableKind(ColumnKind Kind);

// How many rows of a table hold Find in Column, letters compared as Case says.
int CountReplaceRows(TStore& Store, const QString& Table, const QString& Column, const QString& Find,
                     Qt::CaseSensitivity Case);

// Replaces every occurrence of Find (letters compared as Case says) by Replace in one column of
// every row of a table, in one transaction; returns the number of rows changed (also kept in the
// data module's RowsAffected). An empty Find is refused with an AppError. Throws DatabaseError.
int ReplaceAll(TDM& DM, const QString& Table, const QString& Column, const QString& Find, const QString& Replace,
               Qt::CaseSensitivity Case);
