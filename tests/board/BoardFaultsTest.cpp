#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <functional>

#include "BoardFixture.h"
#include "FileRights.h"
#include "Workstation.h"
#include "board/ui/BoardPage.h"
#include "board/ui/ConnectionBar.h"
#include "board/ui/NewDatabaseDialog.h"
#include "data/Store.h"
#include "settings/Config.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {
constexpr int OutCol = 2;

// Shows the message like the scripted service, but first runs `during` once, as the event loop of
// a real message box would run a timer or a further click while the box is open.
class ReentrantPrompts : public ScriptedPrompts {
public:
    std::function<void()> during;
    int messageBox(QWidget* owner, const QString& text, const QString& caption, int flags) override {
        if (auto run = std::exchange(during, nullptr)) run();
        return ScriptedPrompts::messageBox(owner, text, caption, flags);
    }
};

// Names the first administrator in the dialog that a new database asks for, once it opens.
void nameTheAdministrator() {
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<NewDatabaseDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTest::keyClicks(dialog->edtName, "Office Chief");
        QTest::keyClicks(dialog->edtPassword, "pass phrase");
        QTest::keyClicks(dialog->edtConfirm, "pass phrase");
        QTest::mouseClick(dialog->buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
}

class BoardFaultsTest : public BoardFixture {
protected:
    QString barText() { return form->pnlConnectionError->text(); }
    QPushButton* barButton(const char* name) { return form->pnlConnectionError->findChild<QPushButton*>(name); }
    QLabel* barDetail() { return form->pnlConnectionError->lblConnectionDetail; }
};
}  // namespace

// The row was deleted on another workstation after this board loaded it: the save says so, writes
// nothing (no interval for an id that is gone) and the board shows what the database holds.
TEST_F(BoardFaultsTest, ARowDeletedElsewhereIsNotSavedAndTheBoardReloads) {
    const qint64 anna = addEmployee("Anna", true);
    addEmployee("Bruno", true);
    start();
    sql("DELETE FROM employees WHERE id=?", {anna});
    prompts->expectMessages(1);
    click(rowOf("Anna"), OutCol);
    ASSERT_NE(prompts->lastMessage(), nullptr);
    EXPECT_EQ(prompts->lastMessage()->caption, "Warning");
    EXPECT_EQ(prompts->lastMessage()->text, "This entry no longer exists");
    EXPECT_EQ(count("SELECT COUNT(*) FROM time_audit"), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(rowOf("Anna"), -1);
    EXPECT_EQ(board().rowCount(), 1);
}

// Another workstation holds the write lock (a real process): the save waits a few seconds with the
// busy pointer, then says the database is busy; nothing is written; the pointer comes back.
TEST_F(BoardFaultsTest, ASaveWaitsBrieflyForAnotherWorkstationThenSaysTheDatabaseIsBusy) {
    const qint64 anna = addEmployee("Anna", true);
    start();
    Workstation other("hold-write", {dbPath()});
    ASSERT_TRUE(other.start());
    QElapsedTimer clock;
    clock.start();
    prompts->expectMessages(1);
    click(rowOf("Anna"), OutCol);
    EXPECT_LT(clock.elapsed(), 3 * TStore::InteractiveWaitMs);
    ASSERT_NE(prompts->lastMessage(), nullptr);
    EXPECT_EQ(prompts->lastMessage()->caption, "Warning");
    EXPECT_EQ(prompts->lastMessage()->text, "The database is busy: another workstation is writing. Try again.");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(other.go());
    EXPECT_EQ(stored(anna).checkedIn, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM time_audit"), 0);
}

// While one warning is open, a further failure (a second click, a timer) does not pile another box
// on top of it.
TEST_F(BoardFaultsTest, WarningsDoNotStackUp) {
    addEmployee("Anna", true);
    addEmployee("Bruno", true);
    start();
    sql("DROP TABLE time_audit");
    auto owned = std::make_unique<ReentrantPrompts>();
    ReentrantPrompts* shown = owned.get();
    setPrompts(std::move(owned));
    shown->during = [&] { click(rowOf("Bruno"), OutCol); };
    shown->expectMessages(2);
    click(rowOf("Anna"), OutCol);
    EXPECT_EQ(shown->messageCount(), 1);
    click(rowOf("Anna"), OutCol);
    EXPECT_EQ(shown->messageCount(), 2);
}

// A data folder the user may only read: said once, the board shows every row but lets nothing be
// changed, and leaving writes no exit record and says nothing more.
TEST_F(BoardFaultsTest, AReadOnlyDataFolderShowsAReadOnlyBoard) {
    const qint64 anna = addEmployee("Anna", true);
    addEmployee("Bruno", false, QTime(14, 0), QDate(2026, 3, 12), QTime(9, 0), "Away");
    ScopedMode readOnly(dataFolder(), 0555);
    ScopedOrdinaryFileRights rights;
    prompts->expectMessages(1);
    start();
    EXPECT_FALSE(form->pnlConnectionError->isVisible());
    ASSERT_EQ(board().rowCount(), 2);
    ASSERT_EQ(prompts->messageCount(), 1) << prompts->messages().join("\n").toStdString();
    EXPECT_TRUE(prompts->lastMessage()->text.contains("can be read but not changed"));
    for (int r = 0; r < board().rowCount(); ++r)
        for (int col = 0; col < board().columnCount(); ++col)
            EXPECT_FALSE(board().flags(board().index(r, col)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))
                << r << "," << col;
    click(rowOf("Anna"), OutCol);
    EXPECT_TRUE(board().row(rowOf("Anna")).In);
    form->RefreshControls();
    form->setDataModule(nullptr);
    dm.reset();
    EXPECT_EQ(prompts->messageCount(), 1);
    EXPECT_EQ(stored(anna).checkedIn, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM users"), 0);
}

// A start over a file another workstation holds locked: the window is up at once, the board area
// says it waits for the database, and after the bounded wait the bar says the file is locked and
// offers to try again, which works once the other workstation has let go.
TEST_F(BoardFaultsTest, AStartOverALockedFileWaitsWithTheWindowUpThenSaysSo) {
    addEmployee("Anna", true);
    Workstation other("hold-exclusive", {dbPath()});
    ASSERT_TRUE(other.start());
    form = std::make_unique<TForm1>();
    dm = std::make_unique<TDM>(form->Config());
    form->setDataModule(dm.get());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->page().startConnecting(2500);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->pnlConnectionError->isVisible());
    EXPECT_TRUE(barText().startsWith("Waiting for the database " + QDir::toNativeSeparators(dbPath())))
        << barText().toStdString();
    EXPECT_FALSE(barButton("btnCreateDatabase")->isVisible());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !barText().startsWith("Waiting"); }, 20000));
    EXPECT_TRUE(barText().contains("is locked")) << barText().toStdString();
    EXPECT_TRUE(barButton("btnRetry")->isVisible());
    EXPECT_FALSE(barButton("btnCreateDatabase")->isVisible());
    EXPECT_EQ(board().rowCount(), 0);

    ASSERT_TRUE(other.go());
    QTest::mouseClick(barButton("btnRetry"), Qt::LeftButton);
    EXPECT_FALSE(form->pnlConnectionError->isVisible());
    EXPECT_EQ(board().rowCount(), 1);
}

// The bar says which file was looked for, where and why there, in plain words; the store's own
// text is the detail. A missing file can be created at once.
TEST_F(BoardFaultsTest, TheConnectionBarSpeaksPlainlyAboutAMissingFile) {
    QFile::remove(dbPath());
    const QString data = QDir(services.root()).filePath("data");
    const QString machineFile = QDir(services.root()).filePath("shared/Documents/Quorvane/Presenzo.ini");
    QDir().mkpath(data);
    QDir().mkpath(QFileInfo(machineFile).path());
    {
        IniFile ini(machineFile);
        ini.writeString("Options", "DataPath", data + "/");
        ini.updateFile();
    }
    start();
    ASSERT_TRUE(form->pnlConnectionError->isVisible());
    EXPECT_EQ(barText(), "Presenzo looked for the database presenzo.mdb in " + QDir::toNativeSeparators(data) +
                             " (the data folder set by DataPath in " + QDir::toNativeSeparators(machineFile) +
                             "), but there is no such file there.");
    EXPECT_TRUE(barDetail()->text().startsWith("The database said: ")) << barDetail()->text().toStdString();
    EXPECT_TRUE(barButton("btnCreateDatabase")->isVisible());
    EXPECT_FALSE(barButton("btnRetry")->isVisible());
    for (const QString& jargon : {"Provider", "Jet", "database server", "connection string"})
        EXPECT_FALSE((barText() + barDetail()->text()).contains(jargon, Qt::CaseInsensitive));

    nameTheAdministrator();
    QTest::mouseClick(barButton("btnCreateDatabase"), Qt::LeftButton);
    EXPECT_EQ(prompts->messageCount(), 0);  // nothing to replace, nothing to ask
    EXPECT_FALSE(form->pnlConnectionError->isVisible());
    EXPECT_TRUE(dm->IsOpen());
    EXPECT_TRUE(QFile::exists(data + "/presenzo.mdb"));
}

// A locked file is never offered for replacement, and replacing a foreign file keeps the earlier
// backup: the new one is numbered.
TEST_F(BoardFaultsTest, ANewDatabaseKeepsEveryEarlierBackup) {
    QFile::remove(dbPath());
    {
        QFile broken(dbPath());
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("this is not a database");
        QFile earlier(dbPath() + ".bak");
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier backup");
    }
    start();
    EXPECT_TRUE(barText().contains("is not a database Presenzo can read")) << barText().toStdString();
    ASSERT_TRUE(barButton("btnCreateDatabase")->isVisible());
    prompts->answers.enqueue(mb::IDYES);
    nameTheAdministrator();
    QTest::mouseClick(barButton("btnCreateDatabase"), Qt::LeftButton);
    ASSERT_EQ(prompts->messageCount(), 1);
    EXPECT_EQ(prompts->lastMessage()->caption, "Confirmation");
    EXPECT_TRUE(prompts->lastMessage()->text.endsWith("The old file is kept as " +
                                                      QDir::toNativeSeparators(dbPath() + ".bak2") + "."))
        << prompts->lastMessage()->text.toStdString();
    EXPECT_TRUE(dm->IsOpen());
    QFile earlier(dbPath() + ".bak");
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "an earlier backup");
    QFile kept(dbPath() + ".bak2");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "this is not a database");
}

// A user settings file that cannot be read: one warning, then the window opens with its built-in
// placement and widths (no crash dialog), and leaving neither warns again nor writes over it.
TEST_F(BoardFaultsTest, AnUnreadableUserSettingsFileIsSaidOnceAndTheWindowOpens) {
    const QString userFile = QDir(services.root()).filePath("home/Documents/Quorvane/Presenzo.ini");
    QDir().mkpath(QFileInfo(userFile).path());
    {
        IniFile ini(userFile);
        ini.writeString("Form1", "Width", "500");
        ini.updateFile();
    }
    ScopedMode closed(userFile, 0);
    {
        ScopedOrdinaryFileRights rights;
        prompts->expectMessages(1);
        start();
        EXPECT_EQ(prompts->messageCount(), 1) << prompts->messages().join("\n").toStdString();
        EXPECT_EQ(prompts->lastMessage()->caption, "Write error");
        EXPECT_TRUE(form->isVisible());
        form->setDataModule(nullptr);
        dm.reset();
        form.reset();
        EXPECT_EQ(prompts->messageCount(), 1);
    }
    IniFile ini(userFile);
    EXPECT_EQ(ini.sections(), QStringList{"Form1"});
}
