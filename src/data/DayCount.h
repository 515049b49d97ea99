#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// Date/time values as the database stores them: days since 1899-12-30 00:00, the time of day as
// the fraction. Before that day the whole part counts back and the fraction still adds the time of
// day (1899-12-29 06:00 is -1.25), so whole part and fraction always mean date and time.
// All values are local wall-clock times; milliseconds are the finest unit kept.

// The day that counts as 0.
QDate DayCountEpoch();

double DateTimeToDays(const QDateTime& Value);
double DateToDays(const QDate& Value);
// A time of day alone: day count 0.
double TimeToDays(const QTime& Value);

// A count that is no number or lies more than about a million years from 1900 gives an invalid
// value.
QDateTime DaysToDateTime(double Days);
// The same wall-clock date and time without a time zone (Qt::UTC): nothing is converted through
// the system's zone, which a local date-time consults for every value it is made from.
QDateTime DaysToWallClock(double Days);
QDate DaysToDate(double Days);
QTime DaysToTime(double Days);

// 0001-01-01, which date columns hold when no date was given.
inline double NoDateDays() { return DateToDays(QDate(1, 1, 1)); }
