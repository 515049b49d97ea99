/*
 * Turns a change of checked_in on an employee or resource row into the matching status change. It
 * writes time_left and date_back on the row, then passes the key, the table's kind and the new
 * direction to UpdateTimeAudit.
 */
#include "datamanager/PresenceEdits.h"

#include <QTime>

#include "data/DataFns.h"
#include "data/DayCount.h"
#include "data/FieldText.h"
#include "data/Query.h"
#include "data/fDM.h"
#include "platform/Services.h"

namespace {
const QString CheckedIn = QStringLiteral("checked_in");

// Only the value 1 counts as In; NULL, a missing value or any other number is out, so a new row
// with an empty Before was out.
bool IsIn(const QVariant& Value) { return Value.isValid() && !Value.isNull() && Value.toLongLong() == 1; }
}  // namespace

void ApplyPresenceEdit(TDM& DM, const QString& Table, const QVariant& Key, const QVariantHash& Before,
                       const QVariantHash& Written) {
    const bool employees = Table.compare(QLatin1String("employees"), Qt::CaseInsensitive) == 0;
    const bool resources = Table.compare(QLatin1String("resources"), Qt::CaseInsensitive) == 0;
    if ((!employees && !resources) || !Written.contains(CheckedIn)) return;
    const bool wasIn = IsIn(Before.value(CheckedIn));
    const bool in = IsIn(Written.value(CheckedIn));
    if (in == wasIn) return;
    if (!Key.isValid()) throw AppError(QStringLiteral("A status can only change on a record with an id."));

    TQuery q(DM.Store());
    q.SetSQL(
        QStringLiteral("UPDATE %1 SET time_left=:TimeLeft, date_back=:DateBack WHERE id=:Id").arg(QuoteName(Table)));
    if (in) {
        q.SetParam(QStringLiteral("TimeLeft"), 0.0);
        q.SetParam(QStringLiteral("DateBack"), NoDateDays());
    } else {
        const QDateTime now = platform::Now();
        const QTime time = now.time();
        // Milliseconds are dropped, so the stored time of leaving is whole seconds.
        q.SetParam(QStringLiteral("TimeLeft"), TimeToDays(QTime(time.hour(), time.minute(), time.second())));
        q.SetParam(QStringLiteral("DateBack"), DateToDays(now.date()));
    }
    q.SetParam(QStringLiteral("Id"), Key.toLongLong());
    q.ExecSQL();
    q.Close();
    UpdateTimeAudit(DM, QString::number(Key.toLongLong()), employees, !in);
}
