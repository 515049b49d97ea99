#pragma once

#include <QList>
#include <QString>

struct ColumnClash;

// The columns that another user changed as well, one line each: the column, their value and the
// user's, as in: comment: theirs "meeting", yours "dentist". Lines end in CR LF but the last.
QString ColumnClashesText(const QList<ColumnClash>& Clashes);

// The question asked before a record changed elsewhere is written over: what happened, the columns
// that clash (when there are any), then Question, separated by empty lines.
QString OverwriteQuestion(const QString& What, const QList<ColumnClash>& Clashes, const QString& Question);
