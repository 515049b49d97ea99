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

// An interval as instants: milliseconds since 1970 UTC.
struct Span {
    qint64 start = 0, end = 0;
    const AuditInterval* interval = nullptr;
    bool Backward() const { return end < start; }
};

QList<Span> ClosedSpans(const QList<AuditInterval>& Intervals) {
    QList<Span> spans;
    spans.reserve(Intervals.size());
    for (const AuditInterval& interval : Intervals)
        if (interval.TimeOut)
            spans.append({WallClockToUtcMs(interval.TimeIn), WallClockToUtcMs(*interval.TimeOut), &interval});
    std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    return spans;
}

// A day count given to the SQL function: a number, or a text in ISO form.
std::optional<double> DayCountArgument(sqlite3_value* Value) {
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
    if (!wall.isValid()) return std::llround((Days - DateToDays(QDate(1970, 1, 1))) * 24 * MsPerHour);
    const QTimeZone& zone = WorkstationZone();
    const auto at = [&](const QDate& day) {
        return zone.isValid() ? QDateTime(day, wall.time(), zone) : QDateTime(day, wall.time(), Qt::LocalTime);
    };
    const QDateTime local = at(wall.date());
    if (local.isValid()) return local.toMSecsSinceEpoch();
    return wall.toMSecsSinceEpoch() - qint64(at(wall.date().addDays(-1)).offsetFromUtc()) * 1000;
}

double ElapsedHours(double TimeIn, double TimeOut) {
    return double(WallClockToUtcMs(TimeOut) - WallClockToUtcMs(TimeIn)) / MsPerHour;
}

double PresenceHours(const QList<AuditInterval>& Intervals) {
    qint64 total = 0;
    qint64 coveredUntil = std::numeric_limits<qint64>::min();
    for (const Span& span : ClosedSpans(Intervals)) {
        if (span.Backward()) continue;
        const qint64 from = std::max(span.start, coveredUntil);
        if (span.end > from) total += span.end - from;
        coveredUntil = std::max(coveredUntil, span.end);
    }
    return double(total) / MsPerHour;
}

QList<IntervalFault> IntervalFaults(const QList<AuditInterval>& Intervals) {
    QList<IntervalFault> faults;
    const QList<Span> spans = ClosedSpans(Intervals);
    for (qsizetype i = 0; i < spans.size(); ++i) {
        if (spans[i].Backward()) {
            faults.append({*spans[i].interval, std::nullopt});
            continue;
        }
        for (qsizetype j = i + 1; j < spans.size() && spans[j].start < spans[i].end; ++j)
            if (!spans[j].Backward()) faults.append({*spans[i].interval, *spans[j].interval});
    }
    return faults;
}

int RegisterElapsedHoursFunction(sqlite3* Db) {
    return sqlite3_create_function_v2(Db, "ElapsedHours", 2, SQLITE_UTF8, nullptr, &ElapsedHoursFunction, nullptr,
                                      nullptr, nullptr);
}
