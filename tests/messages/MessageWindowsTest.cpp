/*
 * GUI tests of the message window, in its sending and reading forms, and of the message list
 * window, driven with QTest keystrokes and clicks. The windows are built over the fixture's data
 * module and configuration. Each fixture holds one window, and TearDown destroys it before the
 * base fixture tears down the database beneath it. Warnings are caught by the fixture's scripted
 * handler, which is armed with expectMessages before the click that raises them. Modal readers
 * opened by the list are handled from inside their own loop with whenModalOpens or ModalWatcher.
 * Some tests change the employees table through RawDb on the database file, as another workstation
 * would.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolBar>

#include "MessagesFixture.h"
#include "ModalDialogs.h"
#include "OtherWorkstation.h"
#include "messages/MessageListModel.h"
#include "messages/ui/fMessage.h"
#include "messages/ui/fMessages.h"

namespace {
// Fixture owning one message window, which stays null until openForSending runs or the test builds
// the window itself.
class MessageWindowTest : public MessagesTest {
protected:
    std::unique_ptr<TfrmMessage> window;

    // The window goes first, while the data module and configuration it was built on still exist.
    void TearDown() override {
        window.reset();
        MessagesTest::TearDown();
    }

    void openForSending() {
        window = std::make_unique<TfrmMessage>(*config, *dm, nullptr);
        // Send is set before the window is shown. The reading form is reached instead through
        // ShowReceived.
        window->Send = true;
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The recipient combo's items in display order, which is the list the tests compare against.
    QStringList recipients() const {
        QStringList list;
        for (int i = 0; i < window->cboEmployee->count(); ++i) list << window->cboEmployee->itemText(i);
        return list;
    }

    // The recipient is typed into the combo, so it is chosen by its text the way a user's
    // keystrokes would choose it.
    void write(const QString& recipient, const QString& subject, const QString& text) {
        window->cboEmployee->setFocus();
        QTest::keyClicks(window->cboEmployee, recipient);
        QTest::keyClicks(window->edtSubject, subject);
        QTest::keyClicks(window->Memo1, text);
    }
};

// Fixture owning one message list window, which stays null until openList runs.
class MessageListTest : public MessagesTest {
protected:
    std::unique_ptr<TfrmMessages> list;

    void TearDown() override {
        list.reset();
        MessagesTest::TearDown();
    }

    void openList() {
        list = std::make_unique<TfrmMessages>(*config, *dm, nullptr);
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    }

    QString cell(int row, int column) const { return list->messages->index(row, column).data().toString(); }
    // Only column 0's font role is read, and that is the column the unread marking is checked on.
    bool bold(int row) const { return list->messages->index(row, 0).data(Qt::FontRole).value<QFont>().bold(); }

    // The single click first makes the row current, then the double click on the same point, the
    // centre of the subject cell, opens it.
    void doubleClick(int row) {
        const QModelIndex index = list->messages->index(row, MessageListModel::SubjectColumn);
        const QPoint at = list->grdMessages->visualRect(index).center();
        QTest::mouseClick(list->grdMessages->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->grdMessages->viewport(), Qt::LeftButton, {}, at);
    }
};
}  // namespace

TEST_F(MessageWindowTest, OffersEveryOrdinaryEmployeeAndAll) {
    openForSending();
    EXPECT_EQ(window->windowTitle(), "Message");
    EXPECT_EQ(window->lblFrom->text(), "From:");
    EXPECT_EQ(window->lblEmployee->text(), "Employee:");
    EXPECT_EQ(window->lblSubject->text(), "Subject:");
    EXPECT_EQ(window->btnSend->text(), "&Send");
    EXPECT_EQ(window->btnSend->toolTip(), "Send the e-mail");
    EXPECT_TRUE(window->btnSend->isVisible());
    EXPECT_EQ(window->edtFrom->text(), "Dora");
    EXPECT_TRUE(window->edtFrom->isReadOnly());
    // Dora, the logged-in sender, is offered too. The five employees come in the order they were
    // added and All comes last. Each item's data holds the employee id, for example item 1 holds
    // Eli's.
    EXPECT_EQ(recipients(), QStringList({"Dora", "Eli", "Fay", "Gus", "Hal", "All"}));
    EXPECT_EQ(window->cboEmployee->itemData(1).toLongLong(), staff[1]);
    EXPECT_TRUE(window->StatusBar1->currentMessage().isEmpty());
}

TEST_F(MessageWindowTest, SendsToTheChosenEmployeeAndStaysOpenForTheNext) {
    openForSending();
    write("Eli", "the staff's lunch", "Friday at one.");
    // Return inside the memo starts a new line instead of pressing a button, so the stored text
    // holds a line break between the two lines.
    QTest::keyClick(window->Memo1, Qt::Key_Return);
    QTest::keyClicks(window->Memo1, "Bring plates.");
    QTest::mouseClick(window->btnSend, Qt::LeftButton);

    // An empty list means the scripted handler recorded no warning.
    EXPECT_TRUE(scripted->messages().isEmpty()) << scripted->messages().join(", ").toStdString();
    EXPECT_EQ(window->StatusBar1->currentMessage(), "Message sent");
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(count(QString("employee_to_id=%1 AND employee_from_id=%2").arg(staff[1]).arg(dora)), 1);
    EXPECT_EQ(value("SELECT subject FROM messages").toString(), "the staff's lunch");
    EXPECT_EQ(value("SELECT message FROM messages").toString(), "Friday at one.\nBring plates.");

    // The same message once more, to somebody else.
    window->cboEmployee->setCurrentIndex(window->cboEmployee->findText("Hal"));
    // The subject and text are still in the fields after the first send, so only the recipient
    // changes. Hal is staff[4].
    QTest::mouseClick(window->btnSend, Qt::LeftButton);
    EXPECT_EQ(count(QString("employee_to_id=%1 AND subject='the staff''s lunch'").arg(staff[4])), 1);
}

TEST_F(MessageWindowTest, AllReachesEveryOrdinaryEmployeeOnce) {
    openForSending();
    write("All", "Fire drill", "At three.");
    QTest::mouseClick(window->btnSend, Qt::LeftButton);
    EXPECT_EQ(window->StatusBar1->currentMessage(), "Message sent");
    // Five rows, one per ordinary employee. The query below checks that the Administrator and
    // Manager accounts received nothing.
    EXPECT_EQ(count(), 5);
    for (const qint64 id : staff) EXPECT_EQ(count(QString("employee_to_id=%1").arg(id)), 1);
    EXPECT_EQ(count("employee_to_id IN (SELECT id FROM employees WHERE employee_name IN ('Administrator','Manager'))"),
              0);
}

TEST_F(MessageWindowTest, AFailedSendSaysSoAndStoresNothing) {
    // Refusing only Hal's row makes the batch for All fail part-way. The count of 0 afterwards
    // shows that the rows for Dora through Gus were undone too.
    exec(QString("CREATE TRIGGER refuse BEFORE INSERT ON messages WHEN NEW.employee_to_id=%1 "
                 "BEGIN SELECT RAISE(ABORT,'recipient refused'); END")
             .arg(staff[4]));
    openForSending();
    write("All", "Fire drill", "At three.");
    // The warning is expected before the click so that the scripted handler answers the box the
    // send raises.
    scripted->expectMessages(1);
    QTest::mouseClick(window->btnSend, Qt::LeftButton);
    ASSERT_EQ(scripted->messageCount(), 1);
    EXPECT_EQ(scripted->lastMessage()->caption, "Warning");
    EXPECT_TRUE(scripted->lastMessage()->text.startsWith("The message was not sent."));
    EXPECT_TRUE(scripted->lastMessage()->text.contains("recipient refused"));
    EXPECT_TRUE(window->StatusBar1->currentMessage().isEmpty());
    EXPECT_EQ(count(), 0);
}

TEST_F(MessageWindowTest, NothingIsSentWithoutASenderOrARecipient) {
    openForSending();
    QTest::keyClicks(window->edtSubject, "No recipient");
    scripted->expectMessages(1);
    QTest::mouseClick(window->btnSend, Qt::LeftButton);
    // Recorded messages read as caption|text.
    EXPECT_EQ(scripted->messages(), QStringList({"Warning|Choose the employee the message is for."}));

    // Clearing shown makes messages() hold only the next warning.
    scripted->shown.clear();
    write("Eli", "", "");
    // The recipient is now set, so the only thing missing is a logged-in sender, and the warning
    // must differ from the missing-recipient one.
    LogOut(*config);  // logged out in the meantime
    scripted->expectMessages(1);
    QTest::mouseClick(window->btnSend, Qt::LeftButton);
    EXPECT_EQ(scripted->messages(), QStringList({"Warning|Log in to send messages."}));
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(window->StatusBar1->currentMessage().isEmpty());
}

TEST_F(MessageWindowTest, AReceivedMessageCannotBeChanged) {
    // Built without openForSending. ShowReceived runs before show, so the window opens in its
    // reading form with the recipient, Dora, in the combo and the sender in the From field.
    window = std::make_unique<TfrmMessage>(*config, *dm, nullptr);
    ReceivedMessage message;
    message.toId = dora;
    message.fromId = staff[2];
    message.fromName = "Fay";
    message.subject = "Keys";
    message.text = "On your desk.";
    window->ShowReceived(message);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    EXPECT_FALSE(window->btnSend->isVisible());
    EXPECT_EQ(window->cboEmployee->currentText(), "Dora");
    EXPECT_EQ(window->edtFrom->text(), "Fay");
    EXPECT_FALSE(window->cboEmployee->isEnabled());
    EXPECT_FALSE(window->edtSubject->isEnabled());
    EXPECT_TRUE(window->Memo1->isReadOnly());
    // Typing into the read-only and disabled fields must leave every text unchanged.
    QTest::keyClicks(window->Memo1, "changed");
    QTest::keyClicks(window->edtSubject, "changed");
    QTest::keyClicks(window->edtFrom, "changed");
    EXPECT_EQ(window->Memo1->toPlainText(), "On your desk.");
    EXPECT_EQ(window->edtSubject->text(), "Keys");
    EXPECT_EQ(window->edtFrom->text(), "Fay");
}

TEST_F(MessageListTest, ShowsSenderSubjectTimeAndReadNewestFirstUnreadInBold) {
    // Sent times follow the default locale. UK English gives day/month/year, so 9 March 2026 at
    // 08:05 shows as 09/03/2026 08:05. The guard restores the C locale when the test ends, even
    // after a failed assertion.
    struct LocaleGuard {
        LocaleGuard() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
        ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
    } britishDates;
    const QDateTime older(QDate(2026, 3, 9), QTime(8, 5));
    storeMessage(dora, staff[1], "older", older, true);
    storeMessage(dora, staff[2], "newer", QDateTime(QDate(2026, 3, 10), QTime(16, 45)));
    // This message goes to Gus, so it must stay out of Dora's list, which leaves two rows.
    storeMessage(staff[3], staff[1], "for Gus", QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    openList();

    EXPECT_EQ(list->windowTitle(), "Messages");
    ASSERT_EQ(list->messages->rowCount(), 2);
    EXPECT_EQ(cell(0, MessageListModel::FromColumn), "Fay");
    EXPECT_EQ(cell(0, MessageListModel::SubjectColumn), "newer");
    EXPECT_EQ(cell(0, MessageListModel::ReadColumn), "No");
    EXPECT_TRUE(bold(0));
    EXPECT_EQ(cell(1, MessageListModel::FromColumn), "Eli");
    EXPECT_EQ(cell(1, MessageListModel::SentColumn), "09/03/2026 08:05");
    EXPECT_EQ(cell(1, MessageListModel::ReadColumn), "Yes");
    EXPECT_FALSE(bold(1));
    EXPECT_EQ(list->messages->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "From");
    // Cells cannot be edited in place.
    EXPECT_FALSE(list->messages->flags(list->messages->index(0, 1)) & Qt::ItemIsEditable);
}

TEST_F(MessageListTest, DoubleClickShowsTheMessageAndMarksExactlyThatOneRead) {
    const QDateTime sameSecond(QDate(2026, 3, 10), QTime(9, 0));
    const qint64 first = storeMessage(dora, staff[1], "first", sameSecond);
    const qint64 second = storeMessage(dora, staff[2], "second", sameSecond);
    openList();
    ASSERT_EQ(list->messages->rowCount(), 2);
    // Both messages share a sent time, so their order is not fixed and the row holding "second" is
    // looked up.
    const int row = cell(0, MessageListModel::SubjectColumn) == "second" ? 0 : 1;

    QString shownSubject, shownFrom, shownText;
    bool sendVisible = true;
    // The reader opens modally, so its fields are read from inside its own event loop and it is
    // closed there. Without the close, doubleClick would not return.
    whenModalOpens([&](QWidget* modal) {
        auto* reader = qobject_cast<TfrmMessage*>(modal);
        ASSERT_NE(reader, nullptr);
        shownSubject = reader->edtSubject->text();
        shownFrom = reader->edtFrom->text();
        shownText = reader->Memo1->toPlainText();
        sendVisible = reader->btnSend->isVisible();
        reader->close();
    });
    doubleClick(row);

    EXPECT_EQ(shownSubject, "second");
    EXPECT_EQ(shownFrom, "Fay");
    EXPECT_EQ(shownText, "Text of second");
    EXPECT_FALSE(sendVisible);
    EXPECT_EQ(value(QString("SELECT message_read FROM messages WHERE id=%1").arg(second)).toLongLong(), 1);
    EXPECT_EQ(value(QString("SELECT message_read FROM messages WHERE id=%1").arg(first)).toLongLong(), 0);
    // The list shows the change without being reopened: the row reads Yes and is no longer bold,
    // while the other row stays unread and bold.
    EXPECT_EQ(cell(row, MessageListModel::ReadColumn), "Yes");
    EXPECT_FALSE(bold(row));
    EXPECT_TRUE(bold(1 - row));
}

TEST_F(MessageListTest, EnterOpensTheCurrentMessage) {
    const qint64 only = storeMessage(dora, staff[1], "only", QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    openList();
    bool opened = false;
    whenModalOpens([&](QWidget* modal) {
        opened = true;
        modal->close();
    });
    // Return on the grid opens the current row, which after openList is row 0, the only message.
    list->grdMessages->setFocus();
    QTest::keyClick(list->grdMessages, Qt::Key_Return);
    EXPECT_TRUE(opened);
    EXPECT_EQ(value(QString("SELECT message_read FROM messages WHERE id=%1").arg(only)).toLongLong(), 1);
}

TEST_F(MessageListTest, TheNavigatorMovesThroughTheList) {
    // Three messages on 1, 2 and 3 March. Newest first puts m2 at row 0 and m0 at row 2.
    for (int i = 0; i < 3; ++i)
        storeMessage(dora, staff[1], QString("m%1").arg(i), QDateTime(QDate(2026, 3, 1 + i), QTime(9, 0)));
    openList();
    auto current = [&] { return list->grdMessages->currentIndex().row(); };
    EXPECT_EQ(current(), 0);
    // The navigator actions are found by object name. Last, Prior, First and Next move the current
    // row to 2, 1, 0 and 1.
    list->findChild<QAction*>("nbLast")->trigger();
    EXPECT_EQ(current(), 2);
    list->findChild<QAction*>("nbPrior")->trigger();
    EXPECT_EQ(current(), 1);
    list->findChild<QAction*>("nbFirst")->trigger();
    EXPECT_EQ(current(), 0);
    list->findChild<QAction*>("nbNext")->trigger();
    EXPECT_EQ(current(), 1);
}

TEST_F(MessageListTest, AnEmptyListOpensNothing) {
    openList();
    EXPECT_EQ(list->messages->rowCount(), 0);
    // Neither the handler called directly with row 0 nor a real double click on the empty grid may
    // open a reader or raise a warning.
    list->grdMessagesDblClick(0);
    QTest::mouseDClick(list->grdMessages->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(scripted->messages().isEmpty());
}

// The recipient is deleted on another workstation while the window is open: nothing is stored, the
// window says the employee no longer exists and offers only the employees there are now.
TEST_F(MessageWindowTest, ARecipientDeletedWhileTheWindowIsOpenIsNamedAndGetsNothing) {
    openForSending();
    write("Gus", "Keys", "At reception.");
    // Gus is deleted behind the window's back. The combo still offers him until the send fails,
    // and afterwards it is reloaded without him.
    RawDb(databasePath()).exec("DELETE FROM employees WHERE id=?", {staff[3]});
    scripted->expectMessages(1);
    QTest::mouseClick(window->btnSend, Qt::LeftButton);
    EXPECT_EQ(scripted->messages(), QStringList{"Warning|Gus no longer exists: the message was not sent."});
    EXPECT_TRUE(window->StatusBar1->currentMessage().isEmpty());
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(recipients(), QStringList({"Dora", "Eli", "Fay", "Hal", "All"}));

    // "All" chosen before the deletion: nobody gets it, then everyone there is now.
    RawDb(databasePath()).exec("DELETE FROM employees WHERE id=?", {staff[4]});
    // All is chosen with Hal deleted since the reload. The first send fails naming Hal, the combo
    // keeps All, and the second click reaches the three employees left: Dora, Eli and Fay.
    window->cboEmployee->setCurrentIndex(window->cboEmployee->findText("All"));
    scripted->expectMessages(1);
    QTest::mouseClick(window->btnSend, Qt::LeftButton);
    // value(1) is the second recorded warning, because the list was not cleared after the first.
    EXPECT_EQ(scripted->messages().value(1), "Warning|Hal no longer exists: the message was not sent.");
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(window->cboEmployee->currentText(), "All");
    QTest::mouseClick(window->btnSend, Qt::LeftButton);
    EXPECT_EQ(window->StatusBar1->currentMessage(), "Message sent");
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(count(QString("employee_to_id IN (%1,%2)").arg(staff[3]).arg(staff[4])), 0);
}

// The sender deleted while the window is open sends nothing under the deleted id.
TEST_F(MessageWindowTest, ASenderDeletedWhileTheWindowIsOpenSendsNothing) {
    openForSending();
    write("Eli", "Keys", "At reception.");
    // Dora, the logged-in sender, is deleted, so the send must store no rows under her id.
    RawDb(databasePath()).exec("DELETE FROM employees WHERE id=?", {dora});
    scripted->expectMessages(1);
    QTest::mouseClick(window->btnSend, Qt::LeftButton);
    EXPECT_EQ(scripted->messages(),
              QStringList{"Warning|You no longer exist as an employee: the message cannot be sent."});
    EXPECT_EQ(count(), 0);
}

// A stored message is shown as the text it is: a body written as HTML shows its tags in the tool
// tip and a sender name that looks like HTML stays text in the list.
TEST_F(MessageListTest, ToolTipsAndCellsShowStoredTextAsItIs) {
    const QString body = "<h1>Big</h1><img src=\"x.png\" width=\"400\">\n  two  blanks & <b>bold</b>";
    // The sender's name is changed, through the data module's query, to text that looks like HTML.
    TQuery& q = dm->qry1;
    q.SetSQL("UPDATE employees SET employee_name=:Name WHERE id=:Id");
    q.SetParam("Name", "<i>Eli</i>");
    q.SetParam("Id", staff[1]);
    q.ExecSQL();
    q.Close();
    const qint64 id = storeMessage(dora, staff[1], "html", QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    // The body is written with plain SQL and doubled apostrophes, so it reaches the row unaltered.
    exec(QString("UPDATE messages SET message='%1' WHERE id=%2").arg(QString(body).replace("'", "''")).arg(id));
    openList();
    ASSERT_EQ(list->messages->rowCount(), 1);
    // The tip is turned back into plain text the way a rich-text tip would be shown. After mapping
    // non-breaking spaces to blanks it must equal the body, so tags, ampersand, line break and
    // double blanks all survive.
    const QString tip = list->messages->index(0, MessageListModel::SubjectColumn).data(Qt::ToolTipRole).toString();
    QTextDocument shown;
    shown.setHtml(tip);  // a tool tip that looks like rich text is shown as rich text
    EXPECT_EQ(shown.toPlainText().replace(QChar::Nbsp, ' '), body);
    EXPECT_EQ(cell(0, MessageListModel::FromColumn), "<i>Eli</i>");
}

// A message whose sender was deleted names no one: "(deleted employee)" in the list and the reader.
TEST_F(MessageListTest, AMessageFromADeletedSenderSaysSo) {
    storeMessage(dora, staff[2], "from Fay", QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    RawDb(databasePath()).exec("DELETE FROM employees WHERE id=?", {staff[2]});
    openList();
    ASSERT_EQ(list->messages->rowCount(), 1);
    EXPECT_EQ(cell(0, MessageListModel::FromColumn), "(deleted employee)");
    QString from;
    // The handler reads the reader's From field before closing it, so that doubleClick can return.
    ModalWatcher reader("frmMessage", [&](QWidget* modal) {
        from = static_cast<TfrmMessage*>(modal)->edtFrom->text();
        modal->close();
    });
    doubleClick(0);
    EXPECT_EQ(from, "(deleted employee)");
}
