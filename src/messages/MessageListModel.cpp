/*
 * Serves a list of received messages to a view as a read-only table of four columns. setMessages
 * replaces the whole list inside a model reset, so attached views drop their old rows and indexes.
 * setRead flips one row's flag and repaints the full row, because the Read text and the bold font
 * of every cell depend on it. data answers display text, a tooltip with the message body on the
 * subject cell, and a bold font for unread rows; other roles give an empty value.
 */
#include "messages/MessageListModel.h"

#include <QFont>
#include <QLocale>

#include "util/PlainText.h"

MessageListModel::MessageListModel(QObject* parent) : QAbstractTableModel(parent) {}

void MessageListModel::setMessages(QList<ReceivedMessage> messages) {
    beginResetModel();
    m_messages = std::move(messages);
    endResetModel();
}

void MessageListModel::setRead(int row) {
    // Rows out of range and rows already read are ignored, so repeated calls emit no change
    // signal.
    if (row < 0 || row >= m_messages.size() || m_messages[row].read) return;
    m_messages[row].read = true;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int MessageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_messages.size());
}

int MessageListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    // IndexIsValid turns away indexes of another model or beyond the rows, so the row lookup below
    // stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const ReceivedMessage& m = m_messages[index.row()];
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case FromColumn: return m.fromName;
                case SubjectColumn: return m.subject;
                case SentColumn: return QLocale().toString(m.timeSent, QLocale::ShortFormat);
                case ReadColumn: return m.read ? tr("Yes") : tr("No");
            }
            break;
        case Qt::ToolTipRole:
            if (index.column() == SubjectColumn) return PlainTextToolTip(m.text);
            break;
        case Qt::FontRole:
            // The bold font goes to every column of an unread row, not just one cell.
            if (!m.read) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            break;
    }
    return {};
}

QVariant MessageListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
        case FromColumn: return tr("From");
        case SubjectColumn: return tr("Subject");
        case SentColumn: return tr("Sent");
        case ReadColumn: return tr("Read");
    }
    return {};
}

Qt::ItemFlags MessageListModel::flags(const QModelIndex& index) const {
    return checkIndex(index, CheckIndexOption::IndexIsValid) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                                             : Qt::NoItemFlags;
}
