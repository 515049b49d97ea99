#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "BoardFixture.h"
#include "ModalDialogs.h"
#include "Workstation.h"
#include "board/ChangeWatcher.h"
#include "board/HtmlSchedule.h"
#include "data/Passwords.h"
#include "settings/Config.h"
#include "settings/ui/fConfig.h"
#include "security/ui/fLogin.h"

// Several workstations on one data folder: each a real main window with its own data module and
// settings, as two copies of the program would be.
namespace {
constexpr int InCol = 1;

struct Station {
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TDM> dm;

    Station() {
        form = std::make_unique<TForm1>();
        dm = std::make_unique<TDM>(form->Config());
        form->setDataModule(dm.get());
        EXPECT_TRUE(dm->ConnectToDB()) << dm->ErrorDetail.toStdString();
        for (const char* name : {"btnOptions", "btnDataManager"}) form->setCommandAvailable(name);
        form->resize(1200, 600);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // The test says when the other workstation's changes are looked at.
        form->pnlBoard->watcher->stop();
    }
    ~Station() {
        form->setDataModule(nullptr);
        dm.reset();
        form.reset();
    }

    BoardModel& board() { return *form->board; }
    TConfig& config() { return form->Config(); }

    void clickCommand(const char* name) {
        form->ribbon->setCurrentTab("tabTools");
        QTest::mouseClick(form->findChild<QToolButton*>(name), Qt::LeftButton);
    }

    void logIn(const QString& name) {
        ModalWatcher login("frmLogin", [&](QWidget* modal) {
            auto* dialog = static_cast<TfrmLogin*>(modal);
            dialog->LoginId->lineEdit()->selectAll();
            QTest::keyClicks(dialog->LoginId->lineEdit(), name);
            QTest::keyClicks(dialog->edtPassword, name.toLower() + "-pw");
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
            if (modal->isVisible()) modal->close();
        });
        clickCommand("btnLogin");
        EXPECT_TRUE(login.fired());
        EXPECT_EQ(config().LoginName, name);
    }

    // A statement through this workstation's own data module, as its data manager writes a record.
    void write(const QString& sql, qint64 id) {
        dm->Store().RunWrite([&] {
            TQuery& q = dm->qry1;
            q.SetSQL(sql);
            q.SetParam("Id", id);
            q.ExecSQL();
            q.Close();
        });
    }

    bool enabled(const char* name) { return form->action(name)->isEnabled(); }

    QStringList changeableRows() {
        QStringList names;
        for (int r = 0; r < board().rowCount(); ++r)
            if (board().flags(board().index(r, InCol)) & Qt::ItemIsUserCheckable) names << board().row(r).Name;
        return names;
    }

    QString bar() { return form->pnlConnectionError->isVisible() ? form->pnlConnectionError->text() : QString(); }
};
}  // namespace

class WorkstationsAgreeTest : public BoardFixture {
protected:
    qint64 ann = 0, dan = 0, eve = 0;

    void SetUp() override {
        BoardFixture::SetUp();
        ann = employee("Ann", 0);
        dan = employee("Dan", 3);
        eve = employee("Eve", 3);
    }

    qint64 employee(const QString& name, int level) {
        const qint64 id = addEmployee(name, false);
        sql("UPDATE employees SET password=?, security_level=? WHERE id=?",
            {HashPassword(name.toLower() + "-pw"), level, id});
        return id;
    }

    void security(bool on) { shared({{"Options", "Security", on ? "1" : "0"}}); }
    QString storedSecurity() { return IniFile(dataFolder() + "Presenzo.ini").readString("Options", "Security", ""); }
};

// One workstation lowers, then deletes, the administrator logged in at the other: the other loses
// the administrator's commands at its next command (or reload), and is logged out after deletion.
TEST_F(WorkstationsAgreeTest, ALevelChangedOrAnEmployeeDeletedElsewhereTakesEffectAtTheNextCommand) {
    security(true);
    Station here, there;
    here.logIn("Dan");
    there.logIn("Eve");
    ASSERT_TRUE(there.enabled("btnOptions"));
    ASSERT_TRUE(there.enabled("btnDataManager"));

    here.write("UPDATE employees SET security_level=1 WHERE id=:Id", eve);
    for (const char* command : {"btnOptions", "btnDataManager"}) {
        SCOPED_TRACE(command);
        ModalWatcher any("", [](QWidget* modal) { modal->close(); });
        there.clickCommand(command);
        EXPECT_FALSE(any.fired()) << "the command ran with the old level";
        EXPECT_FALSE(there.enabled("btnOptions"));
        EXPECT_FALSE(there.enabled("btnDataManager"));
    }
    EXPECT_TRUE(there.enabled("btnSendMessage"));
    EXPECT_EQ(there.config().SecurityLevel, slUser);
    EXPECT_EQ(there.form->windowTitle(), "Presenzo - Eve");
    EXPECT_EQ(there.changeableRows(), QStringList{"Eve"});
    EXPECT_TRUE(there.bar().contains("The security level of Eve was changed from 3 to 1 on another workstation")) << there.bar().toStdString();
    EXPECT_EQ(count("SELECT security_level FROM employees WHERE employee_name='Eve'"), 1);

    // The level follows the database both ways, also at a reload of the board alone.
    here.write("UPDATE employees SET security_level=3 WHERE id=:Id", eve);
    there.form->btnRefreshClick();
    EXPECT_TRUE(there.enabled("btnOptions"));
    EXPECT_EQ(there.changeableRows(), QStringList({"Ann", "Dan", "Eve"}));
    here.write("UPDATE employees SET security_level=2 WHERE id=:Id", eve);
    there.form->btnRefreshClick();
    EXPECT_FALSE(there.enabled("btnOptions"));
    EXPECT_EQ(there.changeableRows(), QStringList{"Eve"});

    here.write("DELETE FROM employees WHERE id=:Id", eve);
    {
        ModalWatcher any("", [](QWidget* modal) { modal->close(); });
        there.clickCommand("btnSendMessage");
        EXPECT_FALSE(any.fired()) << "a deleted employee's command ran";
    }
    EXPECT_TRUE(there.config().LoginID.isEmpty());
    EXPECT_EQ(there.config().SecurityLevel, slNone);
    EXPECT_EQ(there.form->action("btnLogin")->text(), "&Login");
    EXPECT_EQ(there.form->windowTitle(), "Presenzo");
    for (const char* name : {"btnOptions", "btnDataManager", "btnSendMessage", "btnMessages", "btnChangePassword"})
        EXPECT_FALSE(there.enabled(name)) << name;
    EXPECT_TRUE(there.bar().contains("Eve was deleted on another workstation and has been logged out"))
        << there.bar().toStdString();
    EXPECT_EQ(there.changeableRows(), QStringList());
    EXPECT_EQ(count("SELECT count(*) FROM messages"), 0);
    EXPECT_EQ(prompts->messages(), QStringList());
}

// A row save needs the level too: an administrator lowered elsewhere cannot tick another row.
TEST_F(WorkstationsAgreeTest, ARowSaveChecksTheLevelStoredNow) {
    security(true);
    Station here, there;
    here.logIn("Dan");
    there.logIn("Eve");
    here.write("UPDATE employees SET security_level=1 WHERE id=:Id", eve);
    const int r = [&] {
        for (int i = 0; i < there.board().rowCount(); ++i)
            if (there.board().row(i).Name == "Ann") return i;
        return -1;
    }();
    ASSERT_GE(r, 0);
    there.board().setData(there.board().index(r, InCol), Qt::Checked, Qt::CheckStateRole);
    QCoreApplication::processEvents();
    EXPECT_EQ(count("SELECT checked_in FROM employees WHERE employee_name='Ann'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM time_audit"), 0);
    EXPECT_FALSE(there.board().row(r).In);
}

// One workstation switches security on; the other, with nobody logged in, becomes read-only at
// once and its options cannot switch security off again, not even from a dialog opened before.
TEST_F(WorkstationsAgreeTest, SecuritySwitchedOnElsewhereMakesAWorkstationWithoutLogInReadOnly) {
    security(false);
    Station here, there;
    ASSERT_EQ(there.changeableRows(), QStringList({"Ann", "Dan", "Eve"}));

    bool ticked = false;
    ModalWatcher options("frmConfig", [&](QWidget* modal) {
        auto* dialog = static_cast<TfrmConfig*>(modal);
        dialog->PageControl1->setCurrentWidget(dialog->tsGeneral);
        dialog->chkEnableSecurity->setFocus();
        QTest::keyClick(dialog->chkEnableSecurity, Qt::Key_Space);
        ticked = dialog->chkEnableSecurity->isChecked();
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        if (modal->isVisible()) modal->close();
    });
    here.clickCommand("btnOptions");
    ASSERT_TRUE(options.fired()) << prompts->messages().join("; ").toStdString() << here.enabled("btnOptions");
    ASSERT_TRUE(ticked);
    ASSERT_EQ(storedSecurity(), "1");

    // What the other workstation's timer does when the shared file has changed.
    QTimer* watch = there.form->findChild<QTimer*>("tmrWatchSettings");
    ASSERT_NE(watch, nullptr);
    EXPECT_TRUE(watch->isActive());
    there.form->followSharedSettings();
    EXPECT_TRUE(there.config().Security);
    EXPECT_FALSE(there.config().AdminLoggedIn);
    EXPECT_FALSE(there.enabled("btnOptions"));
    EXPECT_FALSE(there.enabled("btnDataManager"));
    EXPECT_TRUE(there.enabled("btnLogin"));
    EXPECT_EQ(there.changeableRows(), QStringList());
    EXPECT_TRUE(there.bar().contains("Security was switched on on another workstation")) << there.bar().toStdString();

    // The command, even if it were still offered, opens nothing.
    {
        ModalWatcher any("", [](QWidget* modal) { modal->close(); });
        there.form->btnOptionsClick();
        EXPECT_FALSE(any.fired());
    }
    EXPECT_EQ(storedSecurity(), "1");
}

TEST_F(WorkstationsAgreeTest, AnOptionsDialogOpenWhileSecurityIsSwitchedOnElsewhereWritesNothing) {
    security(false);
    Station there;
    QString written;
    ModalWatcher options("frmConfig", [&](QWidget* modal) {
        auto* dialog = static_cast<TfrmConfig*>(modal);
        // Another workstation switches security on while this dialog is open; here the box was
        // read before and is left as it is.
        security(true);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        written = storedSecurity();
        if (modal->isVisible()) modal->close();
    });
    prompts->expectMessages(1);
    there.clickCommand("btnOptions");
    ASSERT_TRUE(options.fired());
    EXPECT_EQ(written, "1");
    EXPECT_EQ(storedSecurity(), "1");
    EXPECT_EQ(prompts->messages(),
              QStringList{"Warning|Only an administrator may change the options while security is on. Nothing was "
                          "saved."});
    EXPECT_FALSE(there.enabled("btnOptions"));
    EXPECT_EQ(there.changeableRows(), QStringList());
}

// The board reloads while another workstation holds the file's lock, so the change counter cannot
// be read then: a change saved after the reload still shows at the next look.
TEST_F(WorkstationsAgreeTest, ABusyMomentDuringAReloadHidesNoLaterChange) {
    start();
    form->pnlBoard->watcher->stop();
    const std::optional<qint64> before = form->pnlBoard->watcher->seen();
    ASSERT_TRUE(before.has_value());
    sql("UPDATE employees SET comment='first' WHERE id=?", {ann});

    Workstation holder("hold-exclusive-for", {dbPath(), "800"});
    ASSERT_TRUE(holder.start());
    form->btnRefreshClick();  // the counter cannot be read; the rows are read once the lock is let go
    EXPECT_TRUE(holder.go());
    EXPECT_EQ(board().row(rowOf("Ann")).Comment, "first");
    EXPECT_EQ(form->pnlBoard->watcher->seen(), before) << "the counter was read after all: the lock came too late";

    sql("UPDATE employees SET comment='second' WHERE id=?", {dan});
    form->pnlBoard->watcher->poll();  // one look, as the watcher's timer makes
    QCoreApplication::processEvents();
    EXPECT_EQ(board().row(rowOf("Dan")).Comment, "second");
    EXPECT_EQ(prompts->messages(), QStringList());
}

// Two workstations export the schedule page, one showing the staff and one the resources: the
// schedule page always holds the staff, and the resources have a page of their own beside it.
TEST_F(WorkstationsAgreeTest, TheSchedulePageAlwaysHoldsTheStaff) {
    addResource("Boardroom", true);
    const QString exportFolder = services.root() + "/export/";
    QDir().mkpath(exportFolder);
    writeBytes(dataFolder() + ScheduleExporter::TemplateName, "<html>%PresenzoSchedule%</html>");
    shared({{"Options", "AutoExport", "1"}, {"Options", "HTMLSchedulePath", exportFolder}});
    Station staff, resources;
    resources.form->btnResourceViewClick();
    const QString schedule = exportFolder + ScheduleExporter::PageName;
    const QString resourcesPage = exportFolder + "PresenzoResources.html";
    for (Station* last : {&staff, &resources, &staff, &resources}) {
        last->form->pnlBoard->tmrSaveHTMLScheduleTimer();
        const QString page = QString::fromUtf8(readBytes(schedule));
        EXPECT_TRUE(page.contains("Ann") && page.contains("Eve")) << page.toStdString();
        EXPECT_FALSE(page.contains("Boardroom")) << page.toStdString();
    }
    const QString ofResources = QString::fromUtf8(readBytes(resourcesPage));
    EXPECT_TRUE(ofResources.contains("Boardroom")) << ofResources.toStdString();
    EXPECT_FALSE(ofResources.contains("Ann"));
    EXPECT_EQ(prompts->messages(), QStringList());
}
