/*
 * Builds the single-message dialog, which either composes a message to one employee or to
 * everyone, or shows a received one. The constructor lays out the widgets locked for reading and
 * fills the recipient combo. showEvent calls Initialize, which unlocks the widgets only when Send
 * is true, so Send must be set before the window is shown. btnSendClick turns the combo choice
 * into recipient ids and calls SendMessageTo. When a recipient has vanished it names them and then
 * refreshes the list.
 */
#include "messages/ui/fMessage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "data/DataFns.h"
#include "data/fDM.h"
#include "settings/Config.h"
#include "settings/Localizer.h"
#include "util/Errors.h"
#include "util/Messages.h"

namespace {
// Sets the object name and hands back the same pointer, so each widget is created, named and
// stored in one statement.
template <typename W>
W* named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}
}  // namespace

TfrmMessage::TfrmMessage(TConfig& config, TDM& dm, QWidget* owner) : QDialog(owner), m_config(config), m_dm(dm) {
    setObjectName("frmMessage");
    setWindowTitle(tr("Message"));
    resize(460, 360);

    lblFrom = named(new QLabel(tr("From:"), this), "lblFrom");
    edtFrom = named(new QLineEdit(this), "edtFrom");
    edtFrom->setReadOnly(true);
    lblEmployee = named(new QLabel(tr("Employee:"), this), "lblEmployee");
    cboEmployee = named(new QComboBox(this), "cboEmployee");
    cboEmployee->setProperty("tag", -1);  // the employees by name, and All
    lblSubject = named(new QLabel(tr("Subject:"), this), "lblSubject");
    edtSubject = named(new QLineEdit(this), "edtSubject");
    Memo1 = named(new QPlainTextEdit(this), "Memo1");
    btnSend = named(new QPushButton(tr("&Send"), this), "btnSend");
    btnSend->setToolTip(tr("Send the e-mail"));
    StatusBar1 = named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    lblFrom->setBuddy(edtFrom);
    lblEmployee->setBuddy(cboEmployee);
    lblSubject->setBuddy(edtSubject);

    auto* fields = new QFormLayout;
    fields->addRow(lblFrom, edtFrom);
    fields->addRow(lblEmployee, cboEmployee);
    fields->addRow(lblSubject, edtSubject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSend);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);

    // Until Initialize opens them for writing, nothing can be edited.
    cboEmployee->setEnabled(false);
    edtSubject->setEnabled(false);
    Memo1->setReadOnly(true);

    connect(btnSend, &QPushButton::clicked, this, &TfrmMessage::btnSendClick);

    Quiet = false;
    // A failed translation only warns; the window still opens with its untranslated texts.
    try {
        TranslateWindow(m_config, this);
    } catch (const AppError& error) {
        ShowMessageBox(error.message(), mb::MB_ICONWARNING);
    }
    // An empty family counts as no configured font, so the inherited font stays.
    if (!m_config.Font.family().isEmpty()) setFont(m_config.Font);
    fillRecipients();
}

void TfrmMessage::fillRecipients() {
    TNameList names;
    try {
        // On failure the warning is shown and filling goes on with whatever names holds, so All is
        // still added.
        GetEmployeeList(m_dm, names, false);
    } catch (const AppError& error) {
        ShowMessageBox(error.message(), mb::MB_ICONWARNING);
    }
    // Each employee's id is stored as the item data; ShowReceived, goneText and recipientIds find
    // entries by it.
    for (const NameListItem& name : std::as_const(names)) cboEmployee->addItem(name.Name, name.Id);
    // All is always the last item, and recipientIds relies on that position rather than on its
    // text.
    cboEmployee->addItem(QString::fromLatin1(AllRecipients));
    // No entry is chosen at first, so sending without a choice is refused.
    cboEmployee->setCurrentIndex(-1);
}

void TfrmMessage::showEvent(QShowEvent* event) {
    raise();
    activateWindow();
    Initialize();
    QDialog::showEvent(event);
    // Centres the dialog over its owner. With an owner frame centred at (500,400) and a 460 by 360
    // dialog, the top-left lands at (270,220).
    if (QWidget* owner = parentWidget()) move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TfrmMessage::Initialize() {
    btnSend->setVisible(Send);
    // In read mode the fields stay as the constructor locked them.
    if (!Send) return;
    edtFrom->setText(m_config.LoginName);
    cboEmployee->setEnabled(true);
    edtSubject->setEnabled(true);
    Memo1->setReadOnly(false);
}

void TfrmMessage::ShowReceived(const ReceivedMessage& message) {
    Send = false;
    // Selects the recipient by id. findData gives -1 when that id is not in the list, which leaves
    // no entry chosen.
    cboEmployee->setCurrentIndex(cboEmployee->findData(message.toId));
    edtFrom->setText(message.fromName);
    edtSubject->setText(message.subject);
    Memo1->setPlainText(message.text);
}

// The recipients who were deleted since the list was filled, by the names the list shows.
QString TfrmMessage::goneText(const EmployeeGoneError& error) const {
    // A missing sender has no entry in the list to look up, so the store's own text is used.
    if (error.sender()) return error.message();
    QStringList names;
    for (const qint64 id : error.ids()) {
        const int entry = cboEmployee->findData(id);
        // An id that is no longer in the combo is shown as its number.
        names << (entry >= 0 ? cboEmployee->itemText(entry) : QString::number(id));
    }
    // The count is passed as tr's plural argument so translations can choose singular or plural.
    return tr("%1 no longer exists: the message was not sent.", nullptr, int(names.size()))
        .arg(names.join(QStringLiteral(", ")));
}

// The list as the employees table holds it now, the same entry chosen when it is still there.
void TfrmMessage::refillRecipients() {
    // The text is kept rather than the index because clearing and refilling shift positions. A
    // name that is now gone leaves no choice, since findText gives -1.
    const QString chosen = cboEmployee->currentText();
    cboEmployee->clear();
    fillRecipients();
    cboEmployee->setCurrentIndex(cboEmployee->findText(chosen));
}

QList<qint64> TfrmMessage::recipientIds() const {
    const int chosen = cboEmployee->currentIndex();
    if (chosen < 0) return {};
    // The last index is All. With three employees, count is 4 and all is 3, so choosing 3 returns
    // the ids of items 0 to 2.
    const int all = cboEmployee->count() - 1;
    if (chosen != all) return {cboEmployee->itemData(chosen).toLongLong()};
    QList<qint64> ids;
    for (int i = 0; i < all; ++i) ids.append(cboEmployee->itemData(i).toLongLong());
    return ids;
}

void TfrmMessage::btnSendClick() {
    if (!Send) return;
    // The sender is whoever is logged in at this moment; nobody logged in sends nothing.
    bool loggedIn = false;
    // LoginID is a string; a failed conversion, as for empty text, means nobody is logged in.
    const qint64 senderId = m_config.LoginID.toLongLong(&loggedIn);
    if (!loggedIn) {
        ShowMessageBox(tr("Log in to send messages."), mb::MB_ICONWARNING);
        return;
    }
    const QList<qint64> recipients = recipientIds();
    if (recipients.isEmpty()) {
        ShowMessageBox(tr("Choose the employee the message is for."), mb::MB_ICONWARNING);
        cboEmployee->setFocus();
        return;
    }
    // Clears an earlier "Message sent" so a failed attempt is not mistaken for success.
    StatusBar1->clearMessage();
    try {
        SendMessageTo(m_dm, recipients, senderId, edtSubject->text(), Memo1->toPlainText());
    } catch (const EmployeeGoneError& error) {
        ShowMessageBox(goneText(error), mb::MB_ICONWARNING);
        // Only a recipient error refreshes the list; a missing sender says nothing about the
        // recipients.
        if (!error.sender()) refillRecipients();
        return;
    } catch (const AppError& error) {
        ShowMessageBox(tr("The message was not sent.") + QStringLiteral("\n\n") + error.message(), mb::MB_ICONWARNING);
        return;
    }
    StatusBar1->showMessage(tr("Message sent"));
}
