#pragma once

#include <QString>
#include <QStringList>
#include <QTime>

// The board's return-time slots: one tick-box column per interval from the start time on.
// Column numbers are board columns: 0 name, 1 In, 2 Out, 3 the first slot.
class SlotLayout {
public:
    static constexpr int FirstSlotCol = 3;

    // An interval below one minute counts as an hour, and slots that would start at or after
    // midnight are left out, so every slot has a real time of day.
    SlotLayout(const QTime& startTime, const QTime& endTime, int intervalMinutes);

    int SlotCount() const { return m_slotCount; }
    int Interval() const { return m_interval; }
    int TimeLeftCol() const { return FirstSlotCol + m_slotCount; }
    int DateCol() const { return TimeLeftCol() + 1; }
    int CommentCol() const { return DateCol() + 1; }
    int ColumnCount() const { return CommentCol() + 1; }
    bool IsSlotCol(int col) const { return col >= FirstSlotCol && col < TimeLeftCol(); }

    // The time of day of a slot column.
    QTime SlotTime(int col) const;
    // The column whose slot a stored return time falls into; outside the slot columns means none.
    int TimeToSlot(const QTime& time) const;
    // The header of a slot column: the hour alone on the hour ("9", or "1" for 13:00 on a
    // 12-hour clock), else ":" and the minute ("30", "5").
    QString SlotHeader(int col, bool twentyFourHour) const;

    // What a column is, whatever its position: "Name", "In", "Out", "Slot" and the slot's time
    // ("Slot0930"), "TimeLeft", "DateToReturn", "Comments". Saved column widths are kept under it.
    QString ColumnKey(int col) const;
    QStringList ColumnKeys() const;

private:
    int m_startMinutes;
    int m_interval;
    int m_slotCount;
};
