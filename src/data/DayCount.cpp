#include "data/DayCount.h"

#include <cmath>

namespace {
constexpr qint64 MsPerDay = 24LL * 60 * 60 * 1000;
// About a million years either side of 1900: no stored date lies further out, and a count beyond
// it (a damaged or foreign value) could not be cut to whole days without overflowing.
constexpr double MaxDays = 4e8;

bool IsDayCount(double days) { return std::isfinite(days) && std::fabs(days) <= MaxDays; }

double Compose(qint64 wholeDays, qint64 msOfDay) {
    const double fraction = double(msOfDay) / double(MsPerDay);
    return wholeDays < 0 ? double(wholeDays) - fraction : double(wholeDays) + fraction;
}

struct Parts {
    qint64 wholeDays;
    qint64 msOfDay;
};

Parts Split(double days) {
    double whole = std::trunc(days);
    qint64 ms = std::llround(std::fabs(days - whole) * double(MsPerDay));
    if (ms >= MsPerDay) {
        ms -= MsPerDay;
        whole += days < 0 ? -1 : 1;
    }
    return {qint64(whole), ms};
}
}  // namespace

QDate DayCountEpoch() { return QDate(1899, 12, 30); }

double DateTimeToDays(const QDateTime& Value) {
    return Compose(DayCountEpoch().daysTo(Value.date()), Value.time().msecsSinceStartOfDay());
}

double DateToDays(const QDate& Value) { return double(DayCountEpoch().daysTo(Value)); }

double TimeToDays(const QTime& Value) { return Compose(0, Value.msecsSinceStartOfDay()); }

QDateTime DaysToDateTime(double Days) {
    if (!IsDayCount(Days)) return {};
    const Parts parts = Split(Days);
    return QDateTime(DayCountEpoch().addDays(parts.wholeDays), QTime::fromMSecsSinceStartOfDay(int(parts.msOfDay)));
}

QDateTime DaysToWallClock(double Days) {
    if (!IsDayCount(Days)) return {};
    const Parts parts = Split(Days);
    return QDateTime(DayCountEpoch().addDays(parts.wholeDays), QTime::fromMSecsSinceStartOfDay(int(parts.msOfDay)),
                     Qt::UTC);
}

// Plain arithmetic, without a QDateTime: a local date-time would consult the time zone for every
// value (slow when reading thousands of rows) and could move a time that falls in a DST gap.
QDate DaysToDate(double Days) {
    if (!IsDayCount(Days)) return {};
    return DayCountEpoch().addDays(Split(Days).wholeDays);
}

QTime DaysToTime(double Days) {
    if (!IsDayCount(Days)) return {};
    return QTime::fromMSecsSinceStartOfDay(int(Split(Days).msOfDay));
}
