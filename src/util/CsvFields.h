#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Field number Index (from 0) of Line, fields divided by Separator and grouped by double quotes;
// a doubled quote inside is one literal quote, surrounding quotes and blanks are removed. An
// Index beyond the last field gives the empty text.
QString ExtractCSVField(const QString& Line, QChar Separator, int Index);

// Every field of Line in one pass, field i exactly as ExtractCSVField(Line, Separator, i) reads it.
QStringList SplitCSVFields(const QString& Line, QChar Separator);

// 0 for an empty line, else 1 + the separators met outside double quotes (every quote flips).
int CountCSVFields(const QString& Line, QChar Separator);
