#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// Which rows the board shows.
enum class BoardKind { Employees, Resources };

// One board row as the user sees it. A null time or date is an empty cell.
struct BoardRow {
    QString Name;
    QString ResourceID;  // the row's id in employees or resources, as decimal digits
    bool In = false;
    int SlotCol = -1;    // the ticked slot column, or -1 for none
    QTime TimeLeft;
    QDate DateBack;
    QString Comment;

    bool operator==(const BoardRow&) const = default;
};
