/*
 * Stores and reads messages between employees through the data module's queries. Writes run inside
 * the store's RunWrite callback. A send first checks that the sender and the recipients still
 * exist, and only then inserts one row per recipient, so a failed check throws before any insert.
 * Each function guards its query with ClosingQuery, so the shared query object is closed on every
 * exit, exceptions included. SendMessageTo and MarkMessageRead share qry1, while MessagesFor uses
 * qryDataManager.
 */
#include "messages/MessageStore.h"

#include "data/fDM.h"
#include "platform/Services.h"

namespace {
// Closes the query however the function using it ends.
struct ClosingQuery {
    TQuery& query;
    ~ClosingQuery() { query.Close(); }
};
}  // namespace

namespace {
bool EmployeeExists(TQuery& q, qint64 id) {
    ClosingQuery closing{q};
    q.SetSQL(QStringLiteral("SELECT id FROM employees WHERE id=:Id"));
    q.SetParam(QStringLiteral("Id"), id);
    q.Open();
    return !q.Eof();
}

// The sender is checked first and alone: a missing sender throws at once, with sender true, before
// any recipient is looked up. Missing recipients are all gathered so the error names each of them;
// with ids 4 and 9 both gone, the list holds two ids.
void CheckEmployeesExist(TQuery& q, const QList<qint64>& RecipientIds, qint64 SenderId) {
    if (!EmployeeExists(q, SenderId))
        throw EmployeeGoneError(QStringLiteral("You no longer exist as an employee: the message cannot be sent."),
                                {SenderId}, true);
    QList<qint64> gone;
    for (const qint64 recipient : RecipientIds)
        if (!EmployeeExists(q, recipient)) gone.append(recipient);
    if (!gone.isEmpty())
        throw EmployeeGoneError(QStringLiteral("The employee no longer exists: the message was not sent."), gone,
                                false);
}
}  // namespace

void SendMessageTo(TDM& dm, const QList<qint64>& RecipientIds, qint64 SenderId, const QString& Subject,
                   const QString& Text) {
    // Taken once, before the write, so every recipient's row carries the same time sent.
    const QDateTime sent = platform::Now();
    TQuery& q = dm.qry1;
    dm.Store().RunWrite([&] {
        CheckEmployeesExist(q, RecipientIds, SenderId);
        // Declared after the check because EmployeeExists closes the query itself; this guard
        // closes it after the last insert or a failing one.
        ClosingQuery closing{q};
        for (const qint64 recipient : RecipientIds) {
            q.SetSQL(
                QStringLiteral("INSERT INTO messages (employee_to_id,employee_from_id,subject,message,time_sent,"
                               "message_read) VALUES (:ToId,:FromId,:Subject,:Message,:TimeSent,0)"));
            q.SetParam(QStringLiteral("ToId"), recipient);
            q.SetParam(QStringLiteral("FromId"), SenderId);
            q.SetParam(QStringLiteral("Subject"), Subject);
            q.SetParam(QStringLiteral("Message"), Text);
            q.SetDateTimeParam(QStringLiteral("TimeSent"), sent);
            q.ExecSQL();
        }
    });
}

QList<ReceivedMessage> MessagesFor(TDM& dm, qint64 RecipientId) {
    QList<ReceivedMessage> messages;
    TQuery& q = dm.qryDataManager;
    ClosingQuery closing{q};
    q.SetSQL(QStringLiteral(
        "SELECT m.id,m.employee_to_id,m.employee_from_id,e.employee_name,e.id,m.subject,m.message,m.time_sent,"
        "m.message_read FROM messages m LEFT JOIN employees e ON e.id=m.employee_from_id "
        "WHERE m.employee_to_id=:ToId ORDER BY m.time_sent DESC,m.id DESC"));
    q.SetParam(QStringLiteral("ToId"), RecipientId);
    for (q.Open(); !q.Eof(); q.Next()) {
        // Column 4 is the joined employee id. It is null only when the left join found no employee
        // row for the sender, and then the name column holds nothing usable.
        const QString from = q.IsNull(4) ? QString::fromLatin1(DeletedEmployeeName) : q.AsString(3);
        messages.append({q.AsInteger(0), q.AsInteger(1), q.AsInteger(2), from, q.AsString(5), q.AsString(6),
                         q.AsDateTime(7), q.AsInteger(8) != 0});
    }
    return messages;
}

bool MarkMessageRead(TDM& dm, qint64 MessageId, qint64 RecipientId) {
    TQuery& q = dm.qry1;
    int changed = 0;
    dm.Store().RunWrite([&] {
        ClosingQuery closing{q};
        q.SetSQL(QStringLiteral("UPDATE messages SET message_read=1 WHERE id=:Id AND employee_to_id=:ToId"));
        q.SetParam(QStringLiteral("Id"), MessageId);
        q.SetParam(QStringLiteral("ToId"), RecipientId);
        // ExecSQL's result is kept as the count of rows changed. Zero means no message has that id
        // for this recipient.
        changed = q.ExecSQL();
    });
    return changed > 0;
}
