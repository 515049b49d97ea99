#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Formats a person reads: the locale's own short formats where it has them, ISO 8601
// (2026-12-13, 14:05) where it has none (the C locale of many servers and containers).

// Whether Locale brings date and time formats of its own.
bool HasOwnDateFormats(const QLocale& Locale);

// A date format with month numbers in place of month names ("d MMM yyyy" becomes "d MM yyyy").
QString NumericDateFormat(QString Format);

// The short date: numeric in Locale, "yyyy-MM-dd" where it has no formats of its own.
QString ReadableDateFormat(const QLocale& Locale = QLocale());

// A time of day in hours and minutes: Locale's short time, "HH:mm" where it has none.
QString ReadableTimeFormat(const QLocale& Locale = QLocale());

// The same with seconds, for values whose seconds are data (the record grid, exported files).
QString ReadableTimeWithSecondsFormat(const QLocale& Locale = QLocale());

// A date and a time of day in those formats; midnight leaves the time out.
QString ReadableDateTime(const QDateTime& DateTime, const QLocale& Locale = QLocale());
