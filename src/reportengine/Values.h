#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace reportengine {

// Conversions between the value kinds expressions work with. Dates follow the classic convention
// of a count of days since 1899-12-30 with the time of day as the fraction, so a number read from
// the database can be formatted as a date and a date can take part in arithmetic.
namespace values {

bool isNull(const QVariant& v);
bool isNumeric(const QVariant& v);
bool isDateLike(const QVariant& v);
double toNumber(const QVariant& v);
// Whole numbers, integers, booleans and integer texts give their exact value; other numbers are
// cut towards zero. *ok is false when the value lies outside the 64-bit range (or is no number
// at all, such as NaN).
qlonglong toInt64(const QVariant& v, bool* ok);
// As toInt64, but a value outside the range is held at its nearest end.
qlonglong toInteger(const QVariant& v);
// Integers of the kinds databases and expressions produce (booleans excluded).
bool isWholeNumber(const QVariant& v);
bool toBool(const QVariant& v);
QString toText(const QVariant& v, const QLocale& locale = QLocale());
QDateTime toDateTime(const QVariant& v);
double daysFromDateTime(const QDateTime& dt);
// An invalid date-time for a count of days that is no number or lies beyond any calendar date
// (more than a million years away).
QDateTime dateTimeFromDays(double days);

// Delphi-style picture formats: FormatFloat ("#,##0.00", "0.###", sections by ';'),
// FormatDateTime ("dd.mm.yyyy hh:nn"), and Format ("%2.2f", "%d", "%n", "%m", "%g", "%s").
QString formatFloat(const QString& pattern, double x, const QLocale& locale = QLocale());
QString formatDateTime(const QString& pattern, const QDateTime& dt, const QLocale& locale = QLocale());
// Widths and precisions above kMaxFormatWidth are refused with a ReportError, as is an integer
// format of a value outside the 64-bit range.
constexpr int kMaxFormatWidth = 255;
QString formatPrintf(const QString& format, const QVariant& value, const QLocale& locale = QLocale());
// Format with any number of specifiers, each taking the next argument ("%d of %d", "100%%"); a
// specifier without an argument left is refused with a ReportError.
QString formatText(const QString& format, const QVariantList& args, const QLocale& locale = QLocale());

}  // namespace values
}  // namespace reportengine
