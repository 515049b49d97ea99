/*
 * Reads the staff or resources board from its database table and writes one row's status back,
 * both through the data module's shared query qry1. Loading and saving each first set a short lock
 * wait on the store for their whole run. Each turns a StoreBusyError into one carrying
 * DatabaseBusyText() while keeping the error list. A save does all its work inside one RunWrite
 * call: it reads the stored In state and leaving time, refuses a check-out another workstation
 * already made, updates the row, then tells the time audit. Times and dates are stored as day
 * counts and converted with the DaysTo and ToDays helpers.
 */
#include "board/BoardStore.h"

#include <QLocale>
#include <QObject>

#include "data/DataFns.h"
#include "data/DayCount.h"
#include "data/fDM.h"
#include "platform/Services.h"
#include "util/Errors.h"

namespace {
// readBoardRows reads the columns by position, so the order id, name, checked_in, time_back,
// date_back, time_left, comment must stay the same in both statements. The staff board leaves out
// the two named accounts.
QString loadStatement(BoardKind kind) {
    if (kind == BoardKind::Employees)
        return QStringLiteral(
            "SELECT id,employee_name,checked_in,time_back,date_back,time_left,comment FROM employees"
            " WHERE employee_name<>'Administrator' AND employee_name<>'Manager'");
    return QStringLiteral("SELECT id,resource_name,checked_in,time_back,date_back,time_left,comment FROM resources");
}

// The table name is put into SQL text with arg(), so only these two literal names may come from
// here.
QString tableOf(BoardKind kind) { return kind == BoardKind::Employees ? "employees" : "resources"; }

// Closes qry1 however the statement ends, so no other workstation waits on an open read.
struct CloseOnExit {
    TQuery& query;
    // The destructor also runs when Open or a read throws, so the query is closed on every way out
    // of the scope.
    ~CloseOnExit() { query.Close(); }
};
}  // namespace

RowGoneError::RowGoneError() : AppError(QObject::tr("This entry no longer exists")) {}

AlreadyOutError::AlreadyOutError(const QString& name, const QTime& timeLeft)
    : AppError(timeLeft.isValid() ? QObject::tr("%1 was already Out (left at %2, checked out on another workstation).")
                                        .arg(name, QLocale().toString(timeLeft, QLocale::ShortFormat))
                                  : QObject::tr("%1 was already Out (checked out on another workstation).").arg(name)) {
}

namespace {
QList<BoardRow> readBoardRows(TQuery& q, BoardKind kind, const SlotLayout& layout, qsizetype expectedRows) {
    // qry1 is shared and may still hold an earlier statement, so it is closed before its SQL is
    // replaced.
    q.Close();
    q.SetSQL(loadStatement(kind));
    CloseOnExit closer{q};
    q.Open();
    QList<BoardRow> rows;
    rows.reserve(expectedRows);
    for (; !q.Eof(); q.Next()) {
        BoardRow row;
        row.RecordId = q.AsInteger(0);
        row.Name = q.AsString(1);
        row.In = q.AsInteger(2) == 1;
        // An In row keeps no slot, leaving time, return date or comment, even when the table still
        // holds them.
        if (!row.In) {
            const double timeBack = q.AsFloat(3);
            // A time_back of 0 means no slot. For example, with slots from 09:00 every 30 minutes,
            // a stored 10:15 gives TimeToSlot 3 + 75/30 = 5, the 10:00 column. A time outside the
            // slots gives a column that IsSlotCol rejects, so SlotCol stays -1.
            if (timeBack != 0) {
                const int col = layout.TimeToSlot(DaysToTime(timeBack));
                if (layout.IsSlotCol(col)) row.SlotCol = col;
            }
            const double timeLeft = q.AsFloat(5);
            if (timeLeft > 0) row.TimeLeft = DaysToTime(timeLeft);
            const double dateBack = q.AsFloat(4);
            if (dateBack > 0) row.DateBack = DaysToDate(dateBack);
            row.Comment = q.AsString(6);
        }
        rows.append(std::move(row));
    }
    return rows;
}
}  // namespace

QList<BoardRow> LoadBoardRows(TDM& dm, BoardKind kind, const SlotLayout& layout, qsizetype expectedRows) {
    // The window waits for the rows: a file held by another workstation is waited for only briefly.
    const TStore::WaitLimit wait(dm.Store(), TStore::InteractiveWaitMs);
    try {
        return readBoardRows(dm.qry1, kind, layout, expectedRows);
    } catch (const StoreBusyError& error) {
        throw StoreBusyError(DatabaseBusyText(), error.errors());
    }
}

QTime SaveRowStatus(TDM& dm, const BoardRow& row, BoardKind kind, const SlotLayout& layout, bool shownIn) {
    if (row.RecordId <= 0) throw AppError(QObject::tr("This row has no record to save to."));
    const bool goingOut = !row.In;
    // With no slot ticked, midnight is written as the return time. With no return date, the first
    // of January of year 1 is written.
    const QTime timeBack = layout.IsSlotCol(row.SlotCol) ? layout.SlotTime(row.SlotCol) : QTime(0, 0);
    const QDate dateBack = row.DateBack.isValid() ? row.DateBack : QDate(1, 1, 1);
    const QString table = tableOf(kind);
    TQuery& q = dm.qry1;

    QTime timeLeft;
    // Someone is waiting at the window: a lock held elsewhere is waited for only briefly.
    const TStore::WaitLimit wait(dm.Store(), TStore::InteractiveWaitMs);
    // The row and its interval land together or not at all, and no other workstation can change
    // the row between reading its stored state and writing it.
    try {
        // The read of the stored state and the update run inside the same RunWrite call, so they
        // share one write.
        dm.Store().RunWrite([&] {
            q.Close();
            q.SetSQL(QStringLiteral("SELECT checked_in,time_left FROM %1 WHERE id=:Id").arg(table));
            q.SetParam("Id", row.RecordId);
            bool storedIn = false;
            double storedTimeLeft = 0;
            {
                CloseOnExit closer{q};
                q.Open();
                // This throws inside the inner scope, so the closer has closed q before the error
                // leaves RunWrite.
                if (q.Eof()) throw RowGoneError();
                storedIn = q.AsInteger(0) == 1;
                storedTimeLeft = q.AsFloat(1);
            }
            // This fires only when the board showed In, the user chose Out, and the table already
            // holds Out. Saving an Out row again passes shownIn as false and goes on.
            if (goingOut && shownIn && !storedIn)
                throw AlreadyOutError(row.Name, storedTimeLeft > 0 ? DaysToTime(storedTimeLeft) : QTime());

            timeLeft = QTime();
            if (goingOut) {
                const QTime now = platform::Now().time();
                // A departure takes the current time rebuilt from hour, minute and second, which
                // drops milliseconds. If the row was already Out, it keeps the leaving time the
                // board shows, which may be null.
                timeLeft = storedIn ? QTime(now.hour(), now.minute(), now.second()) : row.TimeLeft;
            }

            q.SetSQL(QStringLiteral("UPDATE %1 SET time_left=:TimeLeft, checked_in=:CheckedIn, time_back=:TimeBack, "
                                    "date_back=:DateBack, comment=:Comment WHERE id=:Id")
                         .arg(table));
            // A null leaving time is stored as 0, which readBoardRows reads back as no time
            // because it needs time_left > 0.
            q.SetParam("TimeLeft", timeLeft.isValid() ? TimeToDays(timeLeft) : 0.0);
            q.SetParam("CheckedIn", row.In ? 1 : 0);
            q.SetParam("TimeBack", TimeToDays(timeBack));
            q.SetParam("DateBack", DateToDays(dateBack));
            q.SetParam("Comment", row.Comment);
            q.SetParam("Id", row.RecordId);
            q.ExecSQL();
            q.Close();

            // The audit runs inside the same write. goingOut chooses which way the entity's
            // interval changes, and ResourceID() gives an empty id when RecordId is not positive.
            UpdateTimeAudit(dm, row.ResourceID(), kind == BoardKind::Employees, goingOut);
        });
    } catch (const StoreBusyError& error) {
        throw StoreBusyError(DatabaseBusyText(), error.errors());
    }
    return timeLeft;
}
