#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// Fixed-format conversions; none depends on the user's regional formats unless it says so.

// The first integer written in Text ("12 minutes" -> 12, "x-7y" -> -7, "- 5" -> 5); 0 when none.
int ExtractInteger(const QString& Text);

// "yyyy-MM-dd" and back; ISOToDate throws ConversionError for anything else.
QString DateToISO(const QDate& Date);
QDate ISOToDate(const QString& Text);

// "hh:mm:ss" on the 24-hour clock. TextToTime reads "h:m" or "h:m:s" (empty text: 00:00) and throws
// ConversionError for anything else.
QString TimeToText(const QTime& Time);
QTime TextToTime(const QString& Text);

QDate FirstOfMonth(const QDate& Date);
QDate LastOfMonth(int Year, int Month);

// FirstDay numbers weekdays 1 Sunday ... 7 Saturday (8 also Sunday); the result is the last day on
// or before Date that falls on FirstDay.
QDate StartOfWeekFrom(int FirstDay, const QDate& Date);

// StartOfWeekFrom with the first day of the week of the default locale (QLocale()).
QDate StartOfWeek(const QDate& Date);

// Whether the default locale writes times on the 24-hour clock.
bool Is24HourClock();

int MonthOfDate(const QDate& Date);
int YearOfDate(const QDate& Date);

// A number written with the default locale's decimal separator; 0 when Text is no number.
double TextToFloatOrZero(const QString& Text);

// Shortest decimal form with "." whatever the locale; DotTextToFloat throws ConversionError.
QString FloatToDotText(double Value);
double DotTextToFloat(const QString& Text);

inline int BoolToInt(bool Value) { return Value ? 1 : 0; }

// Text made safe to stand in an HTML page, in element content and in quoted attributes alike:
// <, >, &, " and ' become entities, so a name or comment can never add markup or script.
QString HtmlEscaped(const QString& Text);
