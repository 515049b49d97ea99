/*
 * Checks which commands and board rows each security level may use, and how logging in and out,
 * wrong passwords and a missing administrator behave. SetUp adds four employees at levels 0 to 3,
 * each with the password of their lowercased name plus "-pw". security() writes the shared
 * Security switch, and startWindow() opens the window with Options and Data Manager counted as
 * available. Each case checks rights by clicking the real toolbar buttons and the In boxes of the
 * board, comparing what the model allows with what reaches the database. Tests that start the
 * window more than once tear it down in between: the data module is detached first, then the data
 * module and the form are destroyed.
 */
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "BoardFixture.h"
#include "ModalDialogs.h"
#include "data/Passwords.h"
#include "messages/MessageListModel.h"
#include "messages/ui/fMessage.h"
#include "messages/ui/fMessages.h"
#include "security/ui/fChangePassword.h"
#include "security/ui/fLogin.h"
#include "settings/Config.h"

namespace {
constexpr int InCol = 1;

// The order matters: enabledCommands keeps it, and the results are compared with QStringLists in
// the same order.
const QStringList GuardedCommands = {"btnLogin",       "btnChangePassword", "btnMessages",
                                     "btnSendMessage", "btnOptions",        "btnDataManager"};

// One row of the rights table: the security switch, who logs in, which guarded commands end up
// enabled, whose In box can be changed, and the expected window title.
struct RightsCase {
    const char* name;
    bool security;
    const char* logIn;    // nullptr: nobody logs in
    QStringList enabled;  // of GuardedCommands
    QStringList changeableRows;
    const char* title;
};
}  // namespace

class SecurityTest : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        for (const auto& [name, level] : {std::pair{"Ann", 0}, {"Bob", 1}, {"Cat", 2}, {"Dan", 3}})
            employee(name, QString(name).toLower() + "-pw", level);
    }

    // The employee starts not checked in, so a click on the In box changes checked_in to 1. The
    // password is stored hashed through HashPassword.
    qint64 employee(const QString& name, const QString& password, int level) {
        const qint64 id = addEmployee(name, false);
        sql("UPDATE employees SET password=?, security_level=? WHERE id=?", {HashPassword(password), level, id});
        return id;
    }

    void security(bool on) { shared({{"Options", "Security", on ? "1" : "0"}}); }

    // The main window, with the Options and Data Manager commands counted as part of the program,
    // so that the security rule alone decides about them.
    void startWindow() {
        start();
        for (const char* name : {"btnOptions", "btnDataManager"}) form->setCommandAvailable(name);
    }

    QToolButton* button(const char* name) { return form->findChild<QToolButton*>(name); }

    // The Tools tab is made current first so the button being clicked is on the tab that is shown.
    void clickCommand(const char* name) {
        form->ribbon->setCurrentTab("tabTools");
        QTest::mouseClick(button(name), Qt::LeftButton);
    }

    // Clicks "&Login" and lets `act` work the log-in dialog.
    void withLoginDialog(const std::function<void(TfrmLogin*)>& act) {
        // Closes the dialog if `act` left it open, so the click that opened it can return.
        ModalWatcher login("frmLogin", [&](QWidget* modal) {
            act(static_cast<TfrmLogin*>(modal));
            if (modal->isVisible()) modal->close();
        });
        clickCommand("btnLogin");
        EXPECT_TRUE(login.fired());
    }

    static void enter(TfrmLogin* dialog, const QString& name, const QString& password) {
        // Selecting all before typing replaces whatever name the combo box already holds, instead
        // of adding to it.
        dialog->LoginId->lineEdit()->selectAll();
        QTest::keyClicks(dialog->LoginId->lineEdit(), name);
        dialog->edtPassword->clear();
        QTest::keyClicks(dialog->edtPassword, password);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    }

    void logInAs(const QString& name) {
        withLoginDialog([&](TfrmLogin* dialog) { enter(dialog, name, name.toLower() + "-pw"); });
    }

    QStringList enabledCommands() {
        QStringList names;
        for (const QString& name : GuardedCommands)
            if (form->action(name)->isEnabled() && button(name.toLatin1())->isEnabled()) names << name;
        return names;
    }

    // Which rows the user can change, tried with a real click on each row's In box.
    QStringList rowsChangedByClicks() {
        QStringList changed;
        for (const QString& name : {"Ann", "Bob", "Cat", "Dan"}) {
            const int r = rowOf(name);
            // Checks the model's checkable flag against what a real click stores. The result is
            // only right while every checked_in is 0, because a second click on a row would turn
            // it back.
            const bool editable = board().flags(board().index(r, InCol)) & Qt::ItemIsUserCheckable;
            click(r, InCol);
            // The count helper returns the single value of the query, so 1 here means this click
            // stored checked_in=1.
            const bool stored = count("SELECT checked_in FROM employees WHERE employee_name='" + name + "'") == 1;
            EXPECT_EQ(editable, stored) << name.toStdString();
            if (stored) changed << name;
        }
        return changed;
    }
};

TEST_F(SecurityTest, EveryRowOfTheRightsTableOnTheRealCommandsAndRows) {
    const QStringList everyone = {"Ann", "Bob", "Cat", "Dan"};
    const QStringList loggedIn = {"btnLogin", "btnChangePassword", "btnMessages", "btnSendMessage"};
    // With security off, only Options and Data Manager are on among the guarded commands. Levels 0
    // to 2 may change only their own row and cannot use Options or Data Manager. Level 3 gets
    // every command and every row, and the title names the level instead of the person.
    const QList<RightsCase> cases = {
        {"security off", false, nullptr, {"btnOptions", "btnDataManager"}, everyone, "Presenzo"},
        {"security on, nobody logged in", true, nullptr, {"btnLogin"}, {}, "Presenzo"},
        {"level 0", true, "Ann", loggedIn, {"Ann"}, "Presenzo - Ann"},
        {"level 1", true, "Bob", loggedIn, {"Bob"}, "Presenzo - Bob"},
        {"level 2", true, "Cat", loggedIn, {"Cat"}, "Presenzo - Cat"},
        {"level 3", true, "Dan", GuardedCommands, everyone, "Presenzo - Administrator"},
    };
    for (const RightsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every round clicks In boxes, so checked_in is reset to 0 before the next round builds a
        // new window.
        sql("UPDATE employees SET checked_in=0");
        security(c.security);
        startWindow();
        if (c.logIn) logInAs(c.logIn);
        EXPECT_EQ(enabledCommands(), c.enabled);
        EXPECT_EQ(form->windowTitle(), c.title);
        EXPECT_EQ(rowsChangedByClicks(), c.changeableRows);
        EXPECT_EQ(prompts->messages(), QStringList());
        form->setDataModule(nullptr);
        dm.reset();
        form.reset();
    }
}

TEST_F(SecurityTest, TheLoginCommandTurnsIntoLogoutAndLogOutTakesTheRightsAway) {
    security(true);
    startWindow();
    QAction* login = form->action("btnLogin");
    EXPECT_EQ(login->text(), "&Login");
    // The tooltip differs from the one shown after a logout, so the two states are checked
    // separately.
    EXPECT_EQ(login->toolTip(), "Login or logoff");

    logInAs("Dan");
    EXPECT_EQ(login->text(), "&Logout");
    EXPECT_EQ(login->toolTip(), "Logout");
    EXPECT_EQ(button("btnLogin")->text(), "&Logout");
    EXPECT_TRUE(form->action("btnOptions")->isEnabled());
    EXPECT_EQ(form->windowTitle(), "Presenzo - Administrator");

    // Clicking the same command while logged in logs out at once, without opening the log-in
    // dialog.
    clickCommand("btnLogin");  // log out: no dialog
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(login->text(), "&Login");
    EXPECT_EQ(login->toolTip(), "Login");
    EXPECT_EQ(form->windowTitle(), "Presenzo");
    EXPECT_TRUE(form->Config().LoginID.isEmpty());
    EXPECT_TRUE(form->Config().LoginName.isEmpty());
    EXPECT_EQ(form->Config().SecurityLevel, slNone);
    EXPECT_FALSE(form->Config().AdminLoggedIn);
    EXPECT_EQ(enabledCommands(), QStringList{"btnLogin"});
    EXPECT_EQ(rowsChangedByClicks(), QStringList());
    EXPECT_TRUE(form->isVisible());

    // The next log-in is somebody else's, with only that person's rights.
    logInAs("Bob");
    EXPECT_EQ(form->windowTitle(), "Presenzo - Bob");
    EXPECT_FALSE(form->action("btnOptions")->isEnabled());
    EXPECT_EQ(rowsChangedByClicks(), QStringList{"Bob"});
}

// A wrong password and an unknown name each show their warning and leave the dialog open for
// another try. Cancel then closes the program, because with security on nobody is logged in.
TEST_F(SecurityTest, AWrongPasswordOrUnknownNameKeepsTheDialogAndCancelEndsTheProgram) {
    security(true);
    startWindow();
    QStringList seen;
    prompts->expectMessages(2);
    withLoginDialog([&](TfrmLogin* dialog) {
        enter(dialog, "Cat", "guess");
        seen << (dialog->isVisible() ? "open" : "closed");
        enter(dialog, "Nobody", "cat-pw");
        seen << (dialog->isVisible() ? "open" : "closed");
        QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
    });
    EXPECT_EQ(seen, QStringList({"open", "open"}));
    EXPECT_EQ(prompts->messages(), QStringList({"Warning|Password incorrect.", "Warning|Invalid LoginID."}));
    EXPECT_FALSE(form->isVisible());  // nobody logged in: the program ends
    EXPECT_TRUE(form->Config().LoginID.isEmpty());
}

// With Dan demoted, no employee is level 3, so the log-in command warns, opens no dialog and ends
// the program.
TEST_F(SecurityTest, WithoutAnAdministratorNobodyCanLogInAndTheProgramEnds) {
    sql("UPDATE employees SET security_level=1 WHERE employee_name='Dan'");
    security(true);
    startWindow();
    prompts->expectMessages(1);
    clickCommand("btnLogin");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(prompts->messages(),
              QStringList({"Warning|Security cannot be enabled until at least one administrator is assigned."}));
    EXPECT_FALSE(form->isVisible());
}

TEST_F(SecurityTest, SwitchingSecurityOnLocksTheBoardAndTheAdministrativeCommandsAtOnce) {
    security(false);
    startWindow();
    EXPECT_TRUE(form->action("btnOptions")->isEnabled());
    // Writes the shared file as the options dialog would and sets the in-memory flag, then applies
    // it. The board and the administrative commands lock without a restart.
    security(true);                   // as the options dialog writes it on OK
    form->Config().Security = true;  // and leaves it here
    form->ApplySecuritySetting();
    EXPECT_FALSE(form->Config().AdminLoggedIn);
    EXPECT_EQ(enabledCommands(), QStringList{"btnLogin"});
    EXPECT_EQ(rowsChangedByClicks(), QStringList());
}

// Bob has one unread message from Cat, while Cat's only message is already read. So the list opens
// at log-in only for Bob, with one row, and listRows stays -1 when it never opens.
TEST_F(SecurityTest, TheMessageListOpensAtLogInOnlyWhenUnreadMessagesWait) {
    // The count helper returns the single value of the query, so here it yields the employee's id.
    const qint64 bob = count("SELECT id FROM employees WHERE employee_name='Bob'");
    const qint64 cat = count("SELECT id FROM employees WHERE employee_name='Cat'");
    sql("INSERT INTO messages (employee_to_id,employee_from_id,subject,message,message_read) VALUES (?,?,?,?,0)",
        {bob, cat, "Keys", "At reception."});
    sql("INSERT INTO messages (employee_to_id,employee_from_id,subject,message,message_read) VALUES (?,?,?,?,1)",
        {cat, bob, "Old", "Read already."});
    security(true);

    for (const QString& name : {"Bob", "Cat"}) {
        SCOPED_TRACE(name.toStdString());
        startWindow();
        int listRows = -1;
        ModalWatcher list("frmMessages", [&](QWidget* window) {
            listRows = static_cast<TfrmMessages*>(window)->messages->rowCount();
            window->close();
        });
        logInAs(name);
        EXPECT_EQ(form->Config().LoginName, name);
        EXPECT_EQ(list.fired(), name == "Bob");
        EXPECT_EQ(listRows, name == "Bob" ? 1 : -1);
        form->setDataModule(nullptr);
        dm.reset();
        form.reset();
    }
}

TEST_F(SecurityTest, TheMessageAndPasswordCommandsOpenTheirWindows) {
    security(true);
    startWindow();
    logInAs("Cat");

    QString opened;
    whenModalOpens([&](QWidget* modal) {
        auto* message = qobject_cast<TfrmMessage*>(modal);
        opened = modal->objectName();
        if (message) {
            EXPECT_TRUE(message->Send);
            EXPECT_EQ(message->edtFrom->text(), "Cat");
            message->cboEmployee->setCurrentIndex(message->cboEmployee->findText("All"));
            QTest::keyClicks(message->edtSubject, "Fire drill");
            QTest::mouseClick(message->btnSend, Qt::LeftButton);
        }
        modal->close();
    });
    clickCommand("btnSendMessage");
    EXPECT_EQ(opened, "frmMessage");
    // Sending to "All" stores one row per employee; with the four employees from SetUp that makes
    // 4.
    EXPECT_EQ(count("SELECT count(*) FROM messages WHERE subject='Fire drill'"), 4);

    // A new handler is set before each command so that each click records only its own window's
    // name.
    whenModalOpens([&](QWidget* modal) {
        opened = modal->objectName();
        modal->close();
    });
    clickCommand("btnChangePassword");
    EXPECT_EQ(opened, "frmChangePassword");

    whenModalOpens([&](QWidget* modal) {
        opened = modal->objectName();
        modal->close();
    });
    clickCommand("btnMessages");
    EXPECT_EQ(opened, "frmMessages");
}

// With security on the program starts with nobody logged in and the board read-only: logging in
// is the command's job, so no dialog opens at start and the window stays.
TEST_F(SecurityTest, WithSecurityOnTheStartAsksForNoLogInAndTheBoardIsReadOnly) {
    security(true);
    startWindow();
    ModalWatcher any("", [](QWidget* modal) { modal->close(); });
    form->SecurityNoticeAtStart();
    QCoreApplication::processEvents();
    EXPECT_FALSE(any.fired());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "Presenzo");
    EXPECT_TRUE(form->Config().LoginID.isEmpty());
    EXPECT_FALSE(form->pnlConnectionError->isVisible());
    ASSERT_GT(board().rowCount(), 0);
    // Checks every cell of every row, so no column may offer editing or a check box while nobody
    // is logged in.
    for (int r = 0; r < board().rowCount(); ++r)
        for (int col = 0; col < board().columnCount(); ++col)
            EXPECT_FALSE(board().flags(board().index(r, col)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
    EXPECT_TRUE(form->action("btnLogin")->isEnabled());
    EXPECT_FALSE(form->action("btnOptions")->isEnabled());
}

// Security on and nobody an administrator (the only one was demoted): the window opens as usual and
// the board's bar says why nobody can log in, with the way out through the database tool.
TEST_F(SecurityTest, WithSecurityOnAndNoAdministratorTheBarShowsTheWayOut) {
    sql("UPDATE employees SET security_level=2 WHERE security_level=3");
    security(true);
    startWindow();
    form->SecurityNoticeAtStart();
    EXPECT_TRUE(form->isVisible());
    ASSERT_TRUE(form->pnlConnectionError->isVisible());
    const QString text = form->pnlConnectionError->text();
    EXPECT_TRUE(text.startsWith("Security is on, but no employee is an administrator")) << text.toStdString();
    // The shown commands quote the database path in native separators, so they can be pasted as
    // they are.
    const QString file = "\"" + QDir::toNativeSeparators(dbPath()) + "\"";
    EXPECT_TRUE(text.contains("presenzo-dbtool add-employee " + file + " NAME --level 3")) << text.toStdString();
    EXPECT_TRUE(text.contains("presenzo-dbtool set-password " + file + " NAME"));
    EXPECT_TRUE(text.contains("presenzo-dbtool create-admin"));
    // The buttons the bar uses for connection errors stay hidden, because this notice is not about
    // the connection.
    for (const char* name : {"btnRetry", "btnChooseDataFolder", "btnCreateDatabase"})
        EXPECT_FALSE(form->pnlConnectionError->findChild<QPushButton*>(name)->isVisible()) << name;
    EXPECT_EQ(prompts->messageCount(), 0);

    // With an administrator again the next start says nothing.
    form->setDataModule(nullptr);
    dm.reset();
    form.reset();
    sql("UPDATE employees SET security_level=3 WHERE employee_name='Dan'");
    startWindow();
    form->SecurityNoticeAtStart();
    EXPECT_FALSE(form->pnlConnectionError->isVisible());
}

// The rows "Administrator" and "Manager" the program makes itself have no password: nobody logs in
// under their names with an empty one. Once the office sets a password, that password works.
TEST_F(SecurityTest, TheAdministratorAndManagerRowsRefuseAnEmptyPassword) {
    // The lowercase "administrator" checks that a change of case still does not let an empty
    // password in. The recorded messages are cleared at the end of each round so every round
    // expects just its own warning.
    for (const char* name : {"Administrator", "Manager", "administrator"}) {
        SCOPED_TRACE(name);
        security(true);
        startWindow();
        prompts->expectMessages(1);
        withLoginDialog([&](TfrmLogin* dialog) {
            enter(dialog, name, "");
            EXPECT_TRUE(dialog->isVisible());
            QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
        });
        EXPECT_EQ(prompts->messages(), QStringList{"Warning|Password incorrect."});
        EXPECT_TRUE(form->Config().LoginID.isEmpty());
        EXPECT_NE(form->windowTitle(), "Presenzo - Administrator");
        form->setDataModule(nullptr);
        dm.reset();
        form.reset();
        prompts->shown.clear();
    }
    sql("UPDATE employees SET password=? WHERE employee_name='Manager'", {HashPassword("floor-pw")});
    // Security is still on from the loop's last round, so the window starts locked again.
    startWindow();
    withLoginDialog([&](TfrmLogin* dialog) { enter(dialog, "Manager", "floor-pw"); });
    EXPECT_FALSE(form->Config().LoginID.isEmpty());
    EXPECT_EQ(form->windowTitle(), "Presenzo - Manager");
    // An ordinary employee keeps the office's choice of an empty password.
    sql("UPDATE employees SET password='' WHERE employee_name='Ann'");
    clickCommand("btnLogin");  // log out
    withLoginDialog([&](TfrmLogin* dialog) { enter(dialog, "Ann", ""); });
    EXPECT_EQ(form->windowTitle(), "Presenzo - Ann");
}
