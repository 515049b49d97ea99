#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class TDM;

// One message as its recipient reads it.
struct ReceivedMessage {
    qint64 id = 0;
    qint64 toId = 0;
    qint64 fromId = 0;
    QString fromName;  // empty when the sender's row no longer exists
    QString subject;
    QString text;
    QDateTime timeSent;
    bool read = false;
};

// Stores one message from SenderId to every recipient, one row each, all in one transaction:
// either every recipient gets it or, when the store refuses (DatabaseError), none does. The time
// sent is the clock's now; the message is unread.
void SendMessageTo(TDM& dm, const QList<qint64>& RecipientIds, qint64 SenderId, const QString& Subject,
                   const QString& Text);

// The messages addressed to the employee, newest first.
QList<ReceivedMessage> MessagesFor(TDM& dm, qint64 RecipientId);

// Marks the message with that id read, provided it is addressed to RecipientId (nobody marks
// another person's messages). Result: whether a row was marked.
bool MarkMessageRead(TDM& dm, qint64 MessageId, qint64 RecipientId);
