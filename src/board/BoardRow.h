#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// Which rows the board shows.
enum class BoardKind { Employees, Resources };

// One board row as the user sees it. A null time or date is an empty cell.
struct BoardRow {
    QString Name;
    qint64 RecordId = 0;  // the row's id in employees or resources; 0 for none
    bool In = false;
    int SlotCol = -1;  // the ticked slot column, or -1 for none
    QTime TimeLeft;
    QDate DateBack;
    QString Comment;

    // The id as the time audit takes it: decimal digits, empty for none.
    QString ResourceID() const { return RecordId > 0 ? QString::number(RecordId) : QString(); }

    bool operator==(const BoardRow&) const = default;
};
