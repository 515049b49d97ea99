/*
 * Refuses a time audit row that, as stored after a write, ends before it starts or overlaps
 * another interval of its employee or its resource. CheckIntervalEdit reads the row back by id and
 * checks the order of its times. It then calls RefuseOverlap once for each owner that is set,
 * employee first. RefuseOverlap queries the owner's other intervals and throws AppError describing
 * the earliest one that overlaps.
 */
#include "datamanager/IntervalEdits.h"

#include <QCoreApplication>
#include <QStringList>

#include "data/ElapsedHours.h"
#include "data/FieldText.h"
#include "data/Query.h"
#include "data/fDM.h"
#include "util/Errors.h"

namespace {

// Only these four columns decide whether an interval or its owner changed; a write of any other
// columns skips the check.
bool TouchesInterval(const QVariantHash& Written) {
    for (const char* column : {"time_in", "time_out", "employee_id", "resource_id"})
        if (Written.contains(QLatin1String(column))) return true;
    return false;
}

QString Translated(const char* text) { return QCoreApplication::translate("TfrmDataManager", text); }

QString TimeText(const QVariant& Stored) { return FieldText(Stored, ColumnKind::DateTime); }

bool IsSet(const QVariant& value) { return value.isValid() && !value.isNull(); }

// The other interval of the same owner that overlaps [timeIn, timeOut) (timeOut empty: without end).
void RefuseOverlap(TDM& DM, qint64 id, const QString& ownerColumn, qint64 owner, const QVariant& timeIn,
                   const QVariant& timeOut) {
    TQuery q(DM.Store());
    // The other interval overlaps when it has no end or ends after our start, and, when ours has
    // an end, starts before it. Example: ours runs 10 to 12 and the other 12 to 14; 12<12 fails,
    // so touching ends pass. When ours is open, every later interval of the owner overlaps.
    // Ordering by time_in makes the reported one the earliest.
    q.SetSQL(QStringLiteral("SELECT id,time_in,time_out FROM time_audit WHERE ") + ownerColumn +
             QStringLiteral("=:Owner AND id<>:Id AND time_in IS NOT NULL AND (time_out IS NULL OR time_out>:TimeIn)") +
             (IsSet(timeOut) ? QStringLiteral(" AND time_in<:TimeOut") : QString()) +
             QStringLiteral(" ORDER BY time_in"));
    q.SetParam(QStringLiteral("Owner"), owner);
    q.SetParam(QStringLiteral("Id"), id);
    q.SetParam(QStringLiteral("TimeIn"), timeIn.toDouble());
    if (IsSet(timeOut)) q.SetParam(QStringLiteral("TimeOut"), timeOut.toDouble());
    q.Open();
    if (q.Eof()) {
        q.Close();
        return;
    }
    const qint64 other = q.AsInteger(0);
    const QVariant otherIn = q.Value(1), otherOut = q.Value(2);
    q.Close();
    const QString ownerKind =
        ownerColumn == QLatin1String("employee_id") ? Translated("employee") : Translated("resource");
    const QString end = IsSet(otherOut) ? TimeText(otherOut) : Translated("still open");
    throw AppError(Translated("The interval overlaps interval %1 of the same %2: %3 – %4.")
                       .arg(QString::number(other), ownerKind, TimeText(otherIn), end));
}

}  // namespace

void CheckIntervalEdit(TDM& DM, const QString& Table, const QVariant& Key, const QVariantHash& Written) {
    if (Table.compare(QLatin1String("time_audit"), Qt::CaseInsensitive) != 0 || !TouchesInterval(Written)) return;
    // Without a key there is no row to read back; below, a row that is gone or has no time_in is
    // not checked either.
    if (!Key.isValid()) return;
    TQuery q(DM.Store());
    q.SetSQL(QStringLiteral("SELECT employee_id,resource_id,time_in,time_out FROM time_audit WHERE id=:Id"));
    q.SetParam(QStringLiteral("Id"), Key.toLongLong());
    q.Open();
    if (q.Eof()) {
        q.Close();
        return;
    }
    const QVariant employee = q.Value(0), resource = q.Value(1), timeIn = q.Value(2), timeOut = q.Value(3);
    q.Close();
    if (!IsSet(timeIn)) return;
    // A negative elapsed time is refused; a zero-length interval passes.
    if (IsSet(timeOut) && ElapsedHours(timeIn.toDouble(), timeOut.toDouble()) < 0)
        throw AppError(Translated("The interval ends before it starts."));
    if (IsSet(employee))
        RefuseOverlap(DM, Key.toLongLong(), QStringLiteral("employee_id"), employee.toLongLong(), timeIn, timeOut);
    if (IsSet(resource))
        RefuseOverlap(DM, Key.toLongLong(), QStringLiteral("resource_id"), resource.toLongLong(), timeIn, timeOut);
}
