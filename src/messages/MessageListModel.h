#pragma once

#include <QAbstractTableModel>
#include <QList>

#include "messages/MessageStore.h"

// The messages of one recipient as the list shows them: sender, subject, time sent (in the
// locale's short format) and whether it has been read; newest first, unread ones in bold.
// Nothing can be edited here.
class MessageListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { FromColumn, SubjectColumn, SentColumn, ReadColumn, ColumnCount };

    explicit MessageListModel(QObject* parent = nullptr);

    void setMessages(QList<ReceivedMessage> messages);
    const ReceivedMessage& message(int row) const { return m_messages[row]; }
    // Shows the message of that row as read.
    void setRead(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<ReceivedMessage> m_messages;
};
