/*
 * Builds the inbox dialog: a toolbar of four navigation actions above a table of the logged-in
 * employee's messages. LoadMessages fills the model from MessagesFor and selects the first row.
 * Activating a row opens a read-only message dialog. Only after that dialog closes is the message
 * marked read, first in the database and then in the model. Each database step reads LoginID
 * again, so an empty or non-numeric login loads and marks nothing.
 */
#include "messages/ui/fMessages.h"

#include <QAction>
#include <QHeaderView>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "messages/MessageListModel.h"
#include "messages/MessageStore.h"
#include "messages/ui/fMessage.h"
#include "settings/Config.h"
#include "util/Errors.h"
#include "util/Messages.h"

TfrmMessages::TfrmMessages(TConfig& config, TDM& dm, QWidget* owner) : QDialog(owner), m_config(config), m_dm(dm) {
    setObjectName("frmMessages");
    setWindowTitle(tr("Messages"));
    resize(620, 380);

    messages = new MessageListModel(this);
    messages->setObjectName("messages");
    grdMessages = new QTableView(this);
    grdMessages->setObjectName("grdMessages");
    grdMessages->setModel(messages);
    grdMessages->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdMessages->setSelectionMode(QAbstractItemView::SingleSelection);
    grdMessages->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdMessages->verticalHeader()->hide();
    grdMessages->horizontalHeader()->setStretchLastSection(false);
    // The subject column takes the spare width; the others keep their own size.
    grdMessages->horizontalHeader()->setSectionResizeMode(MessageListModel::SubjectColumn, QHeaderView::Stretch);
    buildNavigator();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBNavigator1);
    layout->addWidget(grdMessages, 1);

    // A double-click or Enter on a message.
    connect(grdMessages, &QTableView::activated, this,
            [this](const QModelIndex& index) { grdMessagesDblClick(index.row()); });
    LoadMessages();
}

void TfrmMessages::buildNavigator() {
    DBNavigator1 = new QToolBar(this);
    DBNavigator1->setObjectName("DBNavigator1");
    // Steps -2 and 2 stand for first and last; -1 and 1 move one row from the current one.
    const struct {
        const char* name;
        const char* text;
        const char* hint;
        int step;
    } buttons[] = {{"nbFirst", "|<", "First record", -2},
                   {"nbPrior", "<", "Prior record", -1},
                   {"nbNext", ">", "Next record", 1},
                   {"nbLast", ">|", "Last record", 2}};
    for (const auto& button : buttons) {
        QAction* action = DBNavigator1->addAction(tr(button.text));
        action->setObjectName(button.name);
        action->setToolTip(tr(button.hint));
        const int step = button.step;
        connect(action, &QAction::triggered, this, [this, step] {
            // With no current row, current is -1: Next goes to row 0, and Prior asks for -2, which
            // moveTo clamps to 0.
            const int current = grdMessages->currentIndex().isValid() ? grdMessages->currentIndex().row() : -1;
            const int last = messages->rowCount() - 1;
            moveTo(step == -2 ? 0 : step == 2 ? last : current + step);
        });
    }
}

void TfrmMessages::moveTo(int row) {
    if (messages->rowCount() == 0) return;
    // Clamps any target into the rows, so steps past either end land on a real row.
    row = qBound(0, row, messages->rowCount() - 1);
    grdMessages->setCurrentIndex(messages->index(row, 0));
}

void TfrmMessages::LoadMessages() {
    bool loggedIn = false;
    const qint64 recipient = m_config.LoginID.toLongLong(&loggedIn);
    if (!loggedIn) {
        // Clears the list so an earlier employee's messages are not left showing.
        messages->setMessages({});
        return;
    }
    try {
        messages->setMessages(MessagesFor(m_dm, recipient));
    } catch (const AppError& error) {
        ShowMessageBox(error.message(), mb::MB_ICONWARNING);
    }
    grdMessages->resizeColumnsToContents();
    // The subject column is set to stretch again after the columns are fitted to their contents.
    grdMessages->horizontalHeader()->setSectionResizeMode(MessageListModel::SubjectColumn, QHeaderView::Stretch);
    moveTo(0);
}

void TfrmMessages::grdMessagesDblClick(int row) {
    if (row < 0 || row >= messages->rowCount()) return;
    // A copy, so it stays valid whatever happens to the model's list while the reader runs.
    const ReceivedMessage message = messages->message(row);
    {
        // Scoped so the reader is destroyed before the message is marked read.
        TfrmMessage reader(m_config, m_dm, this);
        reader.Send = false;
        reader.ShowReceived(message);
        reader.exec();
    }
    bool loggedIn = false;
    const qint64 recipient = m_config.LoginID.toLongLong(&loggedIn);
    if (!loggedIn) return;
    try {
        // The row is shown as read only when the store reports a row marked. A message deleted
        // meanwhile, or one not addressed to the current login, leaves the list as it is.
        if (MarkMessageRead(m_dm, message.id, recipient)) messages->setRead(row);
    } catch (const AppError& error) {
        ShowMessageBox(error.message(), mb::MB_ICONWARNING);
    }
}
