#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <functional>
#include <memory>

#include "DataFixture.h"
#include "FileRights.h"
#include "Workstation.h"
#include "data/ConnectionReport.h"
#include "data/DataFns.h"
#include "data/DatabaseFile.h"
#include "data/Schema.h"
#include "data/StartConnection.h"

namespace {
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A data module on a file the test prepares itself (or not at all), as another workstation sees it.
class DatabaseFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        config.MachineIniFile = folder.filePath("machine/Presenzo.ini");
        config.UseDataPath(folder.path(), DataPathOrigin::MachineSetting);
    }
    QString path() const { return folder.filePath("presenzo.mdb"); }
    std::unique_ptr<TDM> module() {
        auto dm = std::make_unique<TDM>(config);
        dm->Store().SetMaxWaitMs(300);
        return dm;
    }

    ScopedServices services;
    ScopedPrompts scripted;
    QTemporaryDir folder;
    TConfig config;
};
}  // namespace

// Each reason a database cannot be used is told apart, in plain words that name the file, the
// folder and why that folder; a new database is offered only for a missing file or one that is
// no database of ours, trying again only where the cause may pass.
TEST_F(DatabaseFileTest, ConnectionFailuresAreToldApartInPlainWords) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        DatabaseProblem problem;
        bool offerCreate, offerRetry;
        const char* says;
    };
    const QList<Case> cases = {
        {"missing", [] {}, DatabaseProblem::Missing, true, false, "there is no such file"},
        {"folder missing", [this] { config.UseDataPath(folder.filePath("gone"), DataPathOrigin::MachineSetting); },
         DatabaseProblem::FolderMissing, true, true, "that folder does not exist"},
        {"not a database", [this] { writeFile(path(), QByteArray(4096, 'x')); }, DatabaseProblem::NotADatabase, true,
         false, "is not a database"},
        {"no tables", [this] { RawDb(path(), true).exec("CREATE TABLE notes (id INTEGER)"); },
         DatabaseProblem::NoTables, true, false, "holds none of Presenzo's tables"},
        {"a folder", [this] { QDir().mkpath(path()); }, DatabaseProblem::Unreadable, false, true, "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
        config.UseDataPath(folder.path(), DataPathOrigin::MachineSetting);
        c.prepare();
        auto dm = module();
        EXPECT_FALSE(dm->ConnectToDB());
        EXPECT_EQ(dm->Problem, c.problem);
        EXPECT_FALSE(dm->ErrorDetail.isEmpty());
        const QString databasePath = DataSourceOf(config.ConnectionString);
        EXPECT_EQ(ProbeDatabaseFile(databasePath), c.problem);
        EXPECT_EQ(MayCreateDatabase(c.problem), c.offerCreate);

        const ConnectionReport report = DescribeConnectionProblem(config, dm->Problem, dm->ErrorDetail);
        EXPECT_TRUE(report.text.contains(c.says)) << report.text.toStdString();
        EXPECT_TRUE(report.text.contains(QDir::toNativeSeparators(QFileInfo(databasePath).absolutePath())))
            << report.text.toStdString();
        EXPECT_TRUE(report.text.contains("the data folder set by DataPath in " + config.MachineIniFile));
        EXPECT_EQ(report.detail, dm->ErrorDetail.trimmed());
        EXPECT_EQ(report.offerCreate, c.offerCreate);
        EXPECT_EQ(report.offerRetry, c.offerRetry);
        for (const QString& jargon : {"Provider", "Jet", "database server", "  "})
            EXPECT_FALSE(report.text.contains(jargon)) << report.text.toStdString();
    }
}

TEST_F(DatabaseFileTest, TheReportSaysHowTheDataFolderWasChosen) {
    struct Case {
        DataPathOrigin origin;
        QString says;
    };
    const QList<Case> cases = {
        {DataPathOrigin::ProgramFolder, "the program's own folder"},
        {DataPathOrigin::ProgramDataFolder, "the Data folder next to the program"},
        {DataPathOrigin::MachineSetting, "the data folder set by DataPath in " + config.MachineIniFile},
        {DataPathOrigin::Default, "the default data folder, as no DataPath is set in " + config.MachineIniFile},
    };
    for (const Case& c : cases) {
        config.UseDataPath(folder.path(), c.origin);
        const QString text = DescribeConnectionProblem(config, DatabaseProblem::Missing, "").text;
        EXPECT_EQ(text, QString("Presenzo looked for the database presenzo.mdb in %1 (%2), but there is no such file "
                                "there.")
                            .arg(QDir::toNativeSeparators(folder.path()), c.says));
    }
}

// Another workstation holds the file's exclusive lock (a long write, a compaction): the start
// gives up after its bounded wait and says the file is locked, offering to try again.
TEST_F(DatabaseFileTest, AFileLockedByAnotherProcessIsToldAsLocked) {
    CreateDatabaseFile(path());
    Workstation other("hold-exclusive", {path()});
    ASSERT_TRUE(other.start());
    auto dm = module();
    EXPECT_FALSE(dm->ConnectToDB());
    EXPECT_EQ(dm->Problem, DatabaseProblem::Locked);
    EXPECT_EQ(dm->ErrorDetail, "database is locked");
    EXPECT_EQ(ProbeDatabaseFile(path()), DatabaseProblem::Locked);
    const ConnectionReport report = DescribeConnectionProblem(config, dm->Problem, dm->ErrorDetail);
    EXPECT_TRUE(report.text.contains("is locked"));
    EXPECT_TRUE(report.offerRetry);
    EXPECT_FALSE(report.offerCreate);
    EXPECT_THROW(CreateNewDatabase(path()), AppError);
    ASSERT_TRUE(other.go());
    EXPECT_TRUE(dm->ConnectToDB());
}

TEST_F(DatabaseFileTest, AFileTheUserMayNotReadIsUnreadable) {
    CreateDatabaseFile(path());
    ScopedMode closed(path(), 0);
    ScopedOrdinaryFileRights rights;
    auto dm = module();
    EXPECT_FALSE(dm->ConnectToDB());
    EXPECT_EQ(dm->Problem, DatabaseProblem::Unreadable);
    EXPECT_FALSE(MayCreateDatabase(dm->Problem));
    EXPECT_THROW(CreateNewDatabase(path()), AppError);
}

// The table list cannot be read because another process holds the file: that is the reason given,
// not "No tables exist".
TEST_F(DatabaseFileTest, TheTableCheckKeepsTheStoresReason) {
    CreateDatabaseFile(path());
    auto dm = module();
    ASSERT_TRUE(dm->Connect());
    Workstation other("hold-exclusive", {path()});
    ASSERT_TRUE(other.start());
    EXPECT_FALSE(dm->CheckTables());
    EXPECT_TRUE(dm->ErrorMsg.contains("database is locked")) << dm->ErrorMsg.toStdString();
    EXPECT_FALSE(dm->ErrorMsg.contains("No tables exist"));
    EXPECT_EQ(dm->Problem, DatabaseProblem::Locked);
    ASSERT_TRUE(other.go());
}

// A file left in WAL mode that cannot go back to the rollback journal (another program has it
// open in WAL mode) is not used in WAL: the connection fails and says so.
TEST_F(DatabaseFileTest, AFileThatCannotLeaveWalModeIsNotUsed) {
    CreateDatabaseFile(path());
    RawDb other(path());
    EXPECT_EQ(other.value("PRAGMA journal_mode=WAL").toString(), "wal");
    EXPECT_EQ(other.value("SELECT COUNT(*) FROM users").toLongLong(), 0);
    auto dm = module();
    EXPECT_FALSE(dm->ConnectToDB());
    EXPECT_FALSE(dm->IsOpen());
    EXPECT_EQ(dm->Problem, DatabaseProblem::JournalMode);
    EXPECT_TRUE(dm->ErrorDetail.contains("could not be switched back to the rollback journal"))
        << dm->ErrorDetail.toStdString();
    EXPECT_TRUE(DescribeConnectionProblem(config, dm->Problem, dm->ErrorDetail).text.contains("write-ahead-log"));
}

// A data folder the user may only read: the board is readable, it is said once that nothing can
// be changed, and neither the start nor the exit record is attempted.
TEST_F(DatabaseFileTest, AReadOnlyDataFolderIsSaidOnceAndNothingIsWritten) {
    CreateDatabaseFile(path());
    RawDb(path()).exec("INSERT INTO employees (employee_name, checked_in) VALUES ('Ann', 1)");
    ScopedMode readOnlyFolder(folder.path(), 0555);
    ScopedOrdinaryFileRights rights;
    QStringList warnings;
    {
        auto dm = module();
        QObject::connect(dm.get(), &TDM::Warning, [&](const QString& text) { warnings << text; });
        ASSERT_TRUE(dm->ConnectToDB());
        EXPECT_TRUE(dm->ReadOnly);
        ASSERT_TRUE(dm->ConnectToDB());
        TNameList names;
        GetEmployeeList(*dm, names, false);
        EXPECT_EQ(names.size(), 1);
    }
    ASSERT_EQ(warnings.size(), 1) << warnings.join(" / ").toStdString();
    EXPECT_EQ(warnings[0], QString("The database %1 can be read but not changed: the file or its data folder is "
                                   "read-only for you. The board is shown, but changes cannot be saved.")
                               .arg(QDir::toNativeSeparators(path())));
    EXPECT_EQ(RawDb(path()).value("SELECT COUNT(*) FROM users").toLongLong(), 0);
}

TEST_F(DatabaseFileTest, AReadOnlyFileIsReadOnlyToo) {
    CreateDatabaseFile(path());
    ScopedMode readOnlyFile(path(), 0444);
    ScopedOrdinaryFileRights rights;
    auto dm = module();
    QSignalSpy warnings(dm.get(), &TDM::Warning);
    ASSERT_TRUE(dm->ConnectToDB());
    EXPECT_TRUE(dm->ReadOnly);
    EXPECT_EQ(warnings.count(), 1);
}

// "Create new database" in place of a file that is no database: the file and its journal are kept
// together under the first free backup name; earlier backups are never touched.
TEST_F(DatabaseFileTest, ANewDatabaseKeepsTheOldFileAndItsJournalUnderAFreeBackupName) {
    writeFile(path(), QByteArray(2048, 'x'));
    writeFile(path() + "-journal", "old journal");
    writeFile(path() + ".bak", "first backup");
    writeFile(path() + ".bak2-journal", "journal of a second backup");
    EXPECT_EQ(FreeBackupName(path()), path() + ".bak3");
    EXPECT_EQ(CreateNewDatabase(path()), path() + ".bak3");
    EXPECT_EQ(readFile(path() + ".bak3"), QByteArray(2048, 'x'));
    EXPECT_EQ(readFile(path() + ".bak3-journal"), "old journal");
    EXPECT_EQ(readFile(path() + ".bak"), "first backup");
    EXPECT_EQ(readFile(path() + ".bak2-journal"), "journal of a second backup");
    EXPECT_FALSE(QFile::exists(path() + "-journal"));
    EXPECT_EQ(ProbeDatabaseFile(path()), DatabaseProblem::None);
    EXPECT_EQ(RawDb(path()).value("PRAGMA integrity_check").toString(), "ok");
}

TEST_F(DatabaseFileTest, WhenTheNewDatabaseCannotBeMadeTheOldFileGoesBack) {
    writeFile(path(), QByteArray(2048, 'x'));
    writeFile(path() + "-journal", "old journal");
    EXPECT_THROW(CreateNewDatabase(path(), [](const QString&) { throw AppError("disk full"); }), AppError);
    EXPECT_EQ(readFile(path()), QByteArray(2048, 'x'));
    EXPECT_EQ(readFile(path() + "-journal"), "old journal");
    EXPECT_FALSE(QFile::exists(path() + ".bak"));
    EXPECT_FALSE(QFile::exists(path() + ".bak-journal"));
}

TEST_F(DatabaseFileTest, ANewDatabaseWhereThereIsNoneLeavesNoBackup) {
    // A journal without its file would be rolled back into the new database: it goes aside.
    writeFile(path() + "-journal", "orphan");
    EXPECT_EQ(CreateNewDatabase(path()), "");
    EXPECT_EQ(readFile(path() + ".bak-journal"), "orphan");
    EXPECT_FALSE(QFile::exists(path() + ".bak"));
    EXPECT_EQ(ProbeDatabaseFile(path()), DatabaseProblem::None);

    const QString deeper = folder.filePath("new/presenzo.mdb");
    EXPECT_EQ(CreateNewDatabase(deeper), "");
    EXPECT_EQ(ProbeDatabaseFile(deeper), DatabaseProblem::None);
}

TEST_F(DatabaseFileTest, AWorkingDatabaseIsNeverReplaced) {
    CreateDatabaseFile(path());
    RawDb(path()).exec("INSERT INTO employees (employee_name) VALUES ('Ann')");
    try {
        CreateNewDatabase(path());
        ADD_FAILURE() << "replaced";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.message().contains("is a working database")) << error.message().toStdString();
    }
    EXPECT_EQ(RawDb(path()).value("SELECT employee_name FROM employees").toString(), "Ann");
    EXPECT_FALSE(QFile::exists(path() + ".bak"));
}

// Another workstation has the database open while this one sees it as damaged (a bad read over
// the network): it is never renamed from under the other workstation.
TEST_F(DatabaseFileTest, AFileAnotherWorkstationHasOpenIsNeverRenamed) {
    CreateDatabaseFile(path());
    Workstation other("hold-open", {path()});
    ASSERT_TRUE(other.start());
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write("this is no header");
    }
    ASSERT_EQ(ProbeDatabaseFile(path()), DatabaseProblem::NotADatabase);
    try {
        CreateNewDatabase(path());
        ADD_FAILURE() << "renamed";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.message().contains("is open on another workstation")) << error.message().toStdString();
    }
    EXPECT_TRUE(QFile::exists(path()));
    EXPECT_FALSE(QFile::exists(path() + ".bak"));
    EXPECT_TRUE(readFile(path()).startsWith("this is no header"));
    EXPECT_TRUE(other.go());
}

// A start over a locked file does not hold the window: it tries briefly, says it waits, and gives
// up after its bounded time with the locked-file problem; a lock that passes lets it connect.
TEST_F(DatabaseFileTest, TheStartWaitsForALockedFileBoundedly) {
    CreateDatabaseFile(path());
    Workstation other("hold-exclusive", {path()});
    ASSERT_TRUE(other.start());
    auto dm = module();
    StartConnection connection(*dm);
    connection.setTimes(1500, 200, 100);
    QSignalSpy waiting(&connection, &StartConnection::waiting);
    QSignalSpy finished(&connection, &StartConnection::finished);
    connection.start();
    EXPECT_GE(waiting.count(), 1);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_GE(waiting.count(), 2);
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_EQ(dm->Problem, DatabaseProblem::Locked);
    EXPECT_EQ(dm->Store().MaxWaitMs(), 300);

    connection.setTimes(20000, 200, 100);
    connection.start();
    ASSERT_TRUE(connection.isWaiting());
    ASSERT_TRUE(other.go());
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(finished[1][0].toBool());
    EXPECT_TRUE(dm->IsOpen());
}
