/*
 * Maps between board column numbers and return-time slots. The constructor fixes three values: the
 * start minute, the interval and the slot count. Every other method is arithmetic on those three
 * values. The methods turn a column into a time, a time into a column, a column into header text,
 * and give each column a key that does not depend on its position.
 */
#include "board/SlotLayout.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int MinutesPerDay = 24 * 60;
constexpr int DefaultInterval = 60;

// An invalid time counts as midnight, minute 0.
int minutesOf(const QTime& time) { return time.isValid() ? time.hour() * 60 + time.minute() : 0; }

// (60 div interval) slots per hour, counted over the hours from start to end plus one.
int slotsFor(const QTime& start, const QTime& end, int interval) {
    const double startHours = start.hour() + start.minute() / 60.0;
    const double endHours = end.hour() + end.minute() / 60.0;
    // Slots per hour use integer division. For example, 09:00 to 17:00 every 30 minutes gives 2 ×
    // (17 − 9 + 1) = 18 slots, the last at 17:30. An interval of 45 gives one slot per hour, and
    // one above 60 gives no slots.
    const double count = (60 / interval) * (endHours - startHours + 1);
    return count > 0 ? int(std::floor(count)) : 0;
}
}  // namespace

SlotLayout::SlotLayout(const QTime& startTime, const QTime& endTime, int intervalMinutes)
    : m_startMinutes(minutesOf(startTime)), m_interval(intervalMinutes >= 1 ? intervalMinutes : DefaultInterval) {
    const QTime start = startTime.isValid() ? startTime : QTime(0, 0);
    const QTime end = endTime.isValid() ? endTime : QTime(0, 0);
    // This counts the slots that still start before midnight. For example, a start at 22:00 every
    // 60 minutes gives (1439 − 1320) / 60 + 1 = 2 slots, 22:00 and 23:00.
    const int beforeMidnight = (MinutesPerDay - 1 - m_startMinutes) / m_interval + 1;
    m_slotCount = std::clamp(slotsFor(start, end, m_interval), 0, beforeMidnight);
}

QTime SlotLayout::SlotTime(int col) const {
    const int minutes = m_startMinutes + (col - FirstSlotCol) * m_interval;
    return QTime(minutes / 60, minutes % 60);
}

int SlotLayout::TimeToSlot(const QTime& time) const {
    const int offset = minutesOf(time) - m_startMinutes;
    if (offset == 0) return FirstSlotCol;
    // For example, with a start at 09:00 every 30 minutes, 08:45 gives offset −15 and column 3,
    // the first slot. 08:15 gives −45 / 30 = −1, which is column 2, not a slot.
    return FirstSlotCol + offset / m_interval;  // C++ division truncates toward zero
}

QString SlotLayout::SlotHeader(int col, bool twentyFourHour) const {
    const QTime time = SlotTime(col);
    if (time.minute() != 0) return QStringLiteral(":%1").arg(time.minute());
    int hour = time.hour();
    // On a 12-hour clock, 13 to 23 lose 12, while 12 and 0 are shown as they are.
    if (!twentyFourHour && hour > 12) hour -= 12;
    return QString::number(hour);
}

QString SlotLayout::ColumnKey(int col) const {
    // Slot keys carry the slot's time, so a saved width follows its time when the start time
    // changes.
    if (IsSlotCol(col)) return QStringLiteral("Slot") + SlotTime(col).toString(QStringLiteral("HHmm"));
    if (col == 0) return QStringLiteral("Name");
    if (col == 1) return QStringLiteral("In");
    if (col == 2) return QStringLiteral("Out");
    if (col == TimeLeftCol()) return QStringLiteral("TimeLeft");
    if (col == DateCol()) return QStringLiteral("DateToReturn");
    if (col == CommentCol()) return QStringLiteral("Comments");
    // A column outside the board gets an empty key.
    return {};
}

QStringList SlotLayout::ColumnKeys() const {
    QStringList keys;
    for (int col = 0; col < ColumnCount(); ++col) keys << ColumnKey(col);
    return keys;
}
