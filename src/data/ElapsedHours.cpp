/*
 * Turns stored wall-clock day counts into UTC milliseconds in the workstation's zone, and builds
 * durations, the length of a union of intervals and overlap checks on that conversion. InRealTime
 * converts each closed interval once and sorts by start; PresenceHours and IntervalFaults for
 * RealInterval lists depend on that order, and their AuditInterval overloads call InRealTime
 * first. The SQL function reads each end as a number or ISO text, returns NULL when either can't
 * be read, and clamps a negative duration to zero. The zone is cached per thread and looked up
 * again only when TZ changes.
 */
#include "data/ElapsedHours.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <limits>

#include "data/DayCount.h"

namespace {

constexpr double MsPerHour = 3600.0 * 1000.0;

// A day count given to the SQL function: a number, or a text in ISO form.
std::optional<double> DayCountArgument(sqlite3_value* Value) {
    // The numeric type applies numeric affinity, so a text that reads as a number is taken as that
    // number; only other texts are parsed as ISO date-times.
    switch (sqlite3_value_numeric_type(Value)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: return sqlite3_value_double(Value);
        case SQLITE_TEXT: {
            const QDateTime parsed = QDateTime::fromString(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(Value))), Qt::ISODate);
            if (parsed.isValid()) return DateTimeToDays(parsed);
            return std::nullopt;
        }
        default: return std::nullopt;
    }
}

void ElapsedHoursFunction(sqlite3_context* Context, int, sqlite3_value** Args) {
    const std::optional<double> in = DayCountArgument(Args[0]);
    const std::optional<double> out = DayCountArgument(Args[1]);
    if (!in || !out) {
        sqlite3_result_null(Context);
        return;
    }
    // An interval that ends before it starts gives a negative ElapsedHours, reported here as 0.
    sqlite3_result_double(Context, std::max(0.0, ElapsedHours(*in, *out)));
}

// The workstation's time zone, looked up again only when the TZ variable changes: finding the
// system's zone costs far more than a conversion, and a report converts two times per row.
const QTimeZone& WorkstationZone() {
    thread_local bool known = false;
    thread_local QByteArray variable;
    thread_local QTimeZone zone;
    const QByteArray now = qgetenv("TZ");
    if (!known || now != variable) {
        zone = QTimeZone::systemTimeZone();
        variable = now;
        known = true;
    }
    return zone;
}

}  // namespace

qint64 WallClockToUtcMs(double Days) {
    const QDateTime wall = DaysToWallClock(Days);
    // Without a valid wall-clock reading, the count is taken as UTC days since 1970-01-01, with no
    // zone applied.
    if (!wall.isValid()) return std::llround((Days - DateToDays(QDate(1970, 1, 1))) * 24 * MsPerHour);
    const QTimeZone& zone = WorkstationZone();
    const auto at = [&](const QDate& day) {
        return zone.isValid() ? QDateTime(day, wall.time(), zone) : QDateTime(day, wall.time(), Qt::LocalTime);
    };
    const QDateTime local = at(wall.date());
    if (local.isValid()) return local.toMSecsSinceEpoch();
    // The local time is invalid only when the clocks skipped it, so it is read with the offset
    // that held at the same time the day before, before the change.
    return wall.toMSecsSinceEpoch() - qint64(at(wall.date().addDays(-1)).offsetFromUtc()) * 1000;
}

double ElapsedHours(double TimeIn, double TimeOut) {
    return double(WallClockToUtcMs(TimeOut) - WallClockToUtcMs(TimeIn)) / MsPerHour;
}

QList<RealInterval> InRealTime(const QList<AuditInterval>& Intervals) {
    QList<RealInterval> real;
    real.reserve(Intervals.size());
    for (const AuditInterval& interval : Intervals)
        if (interval.TimeOut)
            real.append({interval, WallClockToUtcMs(interval.TimeIn), WallClockToUtcMs(*interval.TimeOut)});
    // Stable, so intervals with equal starts keep their input order; both sweeps below assume
    // ascending StartMs.
    std::stable_sort(real.begin(), real.end(),
                     [](const RealInterval& a, const RealInterval& b) { return a.StartMs < b.StartMs; });
    return real;
}

double PresenceHours(const QList<RealInterval>& Intervals) {
    qint64 total = 0;
    qint64 coveredUntil = std::numeric_limits<qint64>::min();
    for (const RealInterval& span : Intervals) {
        // A backward span adds nothing and leaves coveredUntil alone. With spans [0,10] and [5,20]
        // in hours, the first adds 10, the second adds 20-10=10, total 20.
        if (span.Backward()) continue;
        const qint64 from = std::max(span.StartMs, coveredUntil);
        if (span.EndMs > from) total += span.EndMs - from;
        coveredUntil = std::max(coveredUntil, span.EndMs);
    }
    return double(total) / MsPerHour;
}

double PresenceHours(const QList<AuditInterval>& Intervals) { return PresenceHours(InRealTime(Intervals)); }

QList<IntervalFault> IntervalFaults(const QList<RealInterval>& Intervals) {
    QList<IntervalFault> faults;
    for (qsizetype i = 0; i < Intervals.size(); ++i) {
        const RealInterval& span = Intervals[i];
        if (span.Backward()) {
            faults.append({span.Interval, std::nullopt});
            continue;
        }
        // Because the list is sorted by start, the first later interval that starts at or after
        // this one's end stops the scan, so ends that only touch are not faults and each
        // overlapping pair is reported once, the earlier start as Interval.
        for (qsizetype j = i + 1; j < Intervals.size() && Intervals[j].StartMs < span.EndMs; ++j)
            if (!Intervals[j].Backward()) faults.append({span.Interval, Intervals[j].Interval});
    }
    return faults;
}

QList<IntervalFault> IntervalFaults(const QList<AuditInterval>& Intervals) {
    return IntervalFaults(InRealTime(Intervals));
}

int RegisterElapsedHoursFunction(sqlite3* Db) {
    // Two arguments, UTF-8, no user data and no destructor; the result code is passed through to
    // the caller.
    return sqlite3_create_function_v2(Db, "ElapsedHours", 2, SQLITE_UTF8, nullptr, &ElapsedHoursFunction, nullptr,
                                      nullptr, nullptr);
}
