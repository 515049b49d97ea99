#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "util/Errors.h"

class TDM;

// One message as its recipient reads it.
struct ReceivedMessage {
    qint64 id = 0;
    qint64 toId = 0;
    qint64 fromId = 0;
    QString fromName;  // DeletedEmployeeName when the sender's row no longer exists
    QString subject;
    QString text;
    QDateTime timeSent;
    bool read = false;
};

// A message for, or from, an employee whose row no longer exists: nothing was stored.
class EmployeeGoneError : public AppError {
public:
    EmployeeGoneError(const QString& message, QList<qint64> ids, bool sender)
        : AppError(message), m_ids(std::move(ids)), m_sender(sender) {}
    const QList<qint64>& ids() const { return m_ids; }
    bool sender() const { return m_sender; }

private:
    QList<qint64> m_ids;
    bool m_sender;
};

// What a deleted sender is shown as.
inline const char* const DeletedEmployeeName = "(deleted employee)";

// Stores one message from SenderId to every recipient, one row each, all in one transaction:
// either every recipient gets it or, when the store refuses (DatabaseError), none does. The sender
// and every recipient are looked up in the same transaction: when one of them no longer exists
// (deleted on another workstation), nothing is stored and EmployeeGoneError names them. The time
// sent is the clock's now; the message is unread.
void SendMessageTo(TDM& dm, const QList<qint64>& RecipientIds, qint64 SenderId, const QString& Subject,
                   const QString& Text);

// The messages addressed to the employee, newest first.
QList<ReceivedMessage> MessagesFor(TDM& dm, qint64 RecipientId);

// Marks the message with that id read, provided it is addressed to RecipientId (nobody marks
// another person's messages). Result: whether a row was marked.
bool MarkMessageRead(TDM& dm, qint64 MessageId, qint64 RecipientId);
