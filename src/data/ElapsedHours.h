#pragma once

#include <QList>
#include <QString>
#include <optional>

struct sqlite3;

// Stored times are the office's wall-clock times (day counts, see DayCount.h). A duration is the
// time that really passed: both ends are read in the workstation's time zone (the TZ variable when
// it is set, else the system's) and turned into UTC before they are subtracted, so the night the clocks go forward has
// an hour less and the night they go back an hour more.

// Milliseconds since 1970-01-01 UTC of a stored wall-clock time. A time the clocks skipped (in the
// hour they go forward) is read with the offset that held before the change.
qint64 WallClockToUtcMs(double Days);

// Hours from TimeIn to TimeOut; negative when TimeOut lies before TimeIn.
double ElapsedHours(double TimeIn, double TimeOut);

// One interval of presence from the time audit; an open one has no TimeOut.
struct AuditInterval {
    qint64 Id = 0;
    double TimeIn = 0;
    std::optional<double> TimeOut;
};

// A closed interval with its ends as instants (milliseconds since 1970 UTC), converted once.
struct RealInterval {
    AuditInterval Interval;
    qint64 StartMs = 0, EndMs = 0;
    bool Backward() const { return EndMs < StartMs; }
};

// The closed intervals among these in real time, in the order of their start.
QList<RealInterval> InRealTime(const QList<AuditInterval>& Intervals);

// The hours a person was present in the given intervals: the length of their union, so hours two
// intervals share count once. Open intervals and those that end before they start add nothing.
double PresenceHours(const QList<AuditInterval>& Intervals);
// The same for intervals converted already (in the order of their start).
double PresenceHours(const QList<RealInterval>& Intervals);

// An interval that cannot be counted as it stands: it ends before it starts (Other empty), or it
// overlaps Other.
struct IntervalFault {
    AuditInterval Interval;
    std::optional<AuditInterval> Other;
};

// The closed intervals among these that end before they start, and each pair that overlaps (ends
// that only touch do not), in the order of their start.
QList<IntervalFault> IntervalFaults(const QList<AuditInterval>& Intervals);
QList<IntervalFault> IntervalFaults(const QList<RealInterval>& Intervals);

// Registers ElapsedHours(time_in, time_out) on a connection: the hours that passed, 0 for an
// interval that ends before it starts, NULL when either end is empty. Returns SQLite's result code.
int RegisterElapsedHoursFunction(sqlite3* Db);
