#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

// How the import wizard reads a text file: which character divides the fields, and which order
// of day, month and year and which time format its dates and times use.

enum class TDelimiterChoice { Tab, Semicolon, Comma, Space, Other };

// Tab when the text holds a Tab outside double quotes, else Semicolon, Comma or Space in that
// order, else Other.
TDelimiterChoice DetectDelimiter(const QStringList& Lines);

// The delimiter of a choice; Other takes the first character of OtherText and keeps Current when
// that is empty.
QChar SetFieldDelimiter(TDelimiterChoice Choice, const QString& OtherText, QChar Current);

// The candidate lists, as texts of items each followed by a comma.
QString DateOrderCandidates();   // "MDY,YMD,DMY,DYM,MYD,YDM,"
QString TimeFormatCandidates();  // the six quoted formats, "h:m:s.z ampm" first

// Strikes the date orders a sample cannot be written in; Separator receives the character between
// its parts once two equal ones are found.
QString NarrowDateOrders(const QString& Sample, QString Candidates, QString& Separator);
// Strikes the time formats a sample cannot be written in; LeadingZero receives whether hours,
// minutes, seconds and milliseconds all have more than one digit.
QString NarrowTimeFormats(const QString& Sample, QString Candidates, bool& LeadingZero);

struct TDateTimeFormats {
    QString dateOrder;   // "MDY" ...
    QString timeFormat;  // "h:m:s" ...
    QString dateSeparator;
    bool leadingZeroInTimes = false;
};
// Narrows both lists field by field over the lines until each holds one item, then takes the first
// of each.
TDateTimeFormats DetectDateTimeFormats(const QStringList& Lines, QChar Delimiter);

// Whether the first record holds titles: some column holds numbers, or dates and times, in every
// record below that has a value there, while the first record holds a text in it; and no such
// column holds a value of its own kind in the first record. Looks at the first 100 records.
bool FirstRowHoldsTitles(const QList<QStringList>& Records);

// The date order of a date pattern ("dd/MM/yyyy" gives "DMY"), with its separator characters
// removed first; empty when the pattern gives none of the six orders.
QString DateOrderOfPattern(const QString& Pattern, const QString& Separators);
