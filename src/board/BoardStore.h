#pragma once

#include <QList>

#include "board/BoardRow.h"
#include "board/SlotLayout.h"

#include "util/Errors.h"

class TDM;

// The row was deleted (on another workstation) since the board was loaded: nothing was written.
class RowGoneError : public AppError {
public:
    RowGoneError();
};

// The board still showed the person In, but another workstation had checked them out already:
// nothing was written, and the leaving time the database holds stands.
class AlreadyOutError : public AppError {
public:
    AlreadyOutError(const QString& name, const QTime& timeLeft);
};

// Reads every row of the board's view from the database in the store's order, through qry1.
// expectedRows sizes the list up front (the previous load's count is a good guess).
// The read waits for other workstations' locks only a few seconds, then throws StoreBusyError with
// DatabaseBusyText(). Throws DatabaseError.
QList<BoardRow> LoadBoardRows(TDM& dm, BoardKind kind, const SlotLayout& layout, qsizetype expectedRows = 0);

// Writes one row of the board and tells the time audit: an Out row closes the entity's open
// interval, an In row opens a new one. The row is found by its id. The time of leaving is the
// current time when the database still held the row as In (a departure); an Out row saved again
// keeps the time the board shows. The row and its interval are written in one transaction.
// Returns the time of leaving written (null for In rows).
// A save waits for other workstations' locks only a few seconds, then throws StoreBusyError with
// DatabaseBusyText(). Throws RowGoneError when the row no longer exists, DatabaseError, and
// AppError for a row without an id. shownIn says the board showed the row In before the user's
// change: going Out then when the database already holds the row as Out throws AlreadyOutError.
QTime SaveRowStatus(TDM& dm, const BoardRow& row, BoardKind kind, const SlotLayout& layout, bool shownIn = false);
