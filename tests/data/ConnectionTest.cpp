/*
 * Tests the data module TDM on database files that each test prepares in a temporary folder. The
 * cases cover connecting, the users-table check, the start and exit records in users, and
 * switching to another file. They also cover files that are missing, are not databases, were left
 * in WAL mode or carry a newer schema version. ConnectionTest points a TConfig at
 * folder/presenzo.mdb and lets each test create that file or leave it absent. The later
 * DataModuleTest cases use the shared DataTest fixture, which is already connected. Signals are
 * watched with QSignalSpy, and record times come from the clock held by ScopedServices.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <thread>

#include "DataFixture.h"
#include "data/DayCount.h"
#include "data/Schema.h"

namespace {
// The expected text after a failed ConnectToDB; the tests fill %1 with the configured connection
// string.
const QString NoConnectionText = "Could not connect to  with %1 Please check your database settings.";

// A data module on a database file that the test prepares itself (or not at all).
class ConnectionTest : public ::testing::Test {
protected:
    // DataPath ends with a slash, and the connection string names path(), so the module opens the
    // same file the test prepares.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        config.DataPath = folder.path() + "/";
        config.ConnectionString = ConnectionStringFor(path());
    }
    QString path() const { return folder.path() + "/presenzo.mdb"; }
    // Builds the file from just the given SQL instead of CreateDatabaseFile, so a test decides
    // exactly which tables exist.
    void makeFile(const QString& sql) { RawDb(path(), true).exec(sql); }

    ScopedServices services;
    ScopedPrompts scripted;
    QTemporaryDir folder;
    TConfig config;
};
}  // namespace

TEST_F(ConnectionTest, ConnectsChecksTablesWritesTheStartRecordAndAnnouncesIt) {
    CreateDatabaseFile(path());
    // A fixed time lets last_in be compared exactly with DateTimeToDays of the same moment.
    services.clock().now = QDateTime(QDate(2026, 3, 11), QTime(8, 15));
    TDM dm(config);
    QSignalSpy connected(&dm, &TDM::Connected);
    ASSERT_TRUE(dm.ConnectToDB());
    EXPECT_TRUE(dm.TablesExist);
    EXPECT_EQ(connected.count(), 1);
    // After connecting, config.DatabasePath holds the file named in the connection string.
    EXPECT_EQ(config.DatabasePath, path());
    RawDb db(path());
    EXPECT_EQ(db.value("SELECT login_name FROM users").toString(), "tester");
    EXPECT_DOUBLE_EQ(db.value("SELECT last_in FROM users").toDouble(), DateTimeToDays(services.clock().now));
    // A fresh start record has no exit time yet.
    EXPECT_TRUE(db.value("SELECT last_out FROM users").isNull());
}

TEST_F(ConnectionTest, ConnectingAgainKeepsTheConnectionAndRepeatsTheStart) {
    CreateDatabaseFile(path());
    TDM dm(config);
    QSignalSpy connected(&dm, &TDM::Connected);
    ASSERT_TRUE(dm.ConnectToDB());
    // The raw handle is kept so the second call can be shown to reuse the open connection instead
    // of reopening the file.
    sqlite3* first = dm.Store().Handle();
    services.clock().now = services.clock().now.addSecs(60);
    ASSERT_TRUE(dm.ConnectToDB());
    EXPECT_EQ(dm.Store().Handle(), first);
    EXPECT_EQ(connected.count(), 2);
    RawDb db(path());
    // There is still one users row, and its last_in has moved to the later clock time, so the
    // repeated start updates the record and adds no new row.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM users").toLongLong(), 1);
    EXPECT_DOUBLE_EQ(db.value("SELECT last_in FROM users").toDouble(), DateTimeToDays(services.clock().now));
}

TEST_F(ConnectionTest, AnotherConnectionStringClosesTheFirstDatabase) {
    CreateDatabaseFile(path());
    const QString second = folder.path() + "/second.mdb";
    CreateDatabaseFile(second);
    TDM dm(config);
    ASSERT_TRUE(dm.ConnectToDB());
    config.ConnectionString = ConnectionStringFor(second);
    // Changing only the connection string and connecting again moves the module to second.mdb,
    // where the start record is then written.
    ASSERT_TRUE(dm.ConnectToDB());
    EXPECT_EQ(config.DatabasePath, second);
    EXPECT_EQ(RawDb(second).value("SELECT COUNT(*) FROM users").toLongLong(), 1);
}

TEST_F(ConnectionTest, AMissingFileFailsAndIsNotCreated) {
    TDM dm(config);
    QSignalSpy connected(&dm, &TDM::Connected);
    // Connect on its own fails with a server-style message; ConnectToDB then overwrites ErrorMsg
    // with NoConnectionText.
    EXPECT_FALSE(dm.Connect());
    EXPECT_TRUE(dm.ErrorMsg.startsWith("Could not connect to database server, check your connection settings.\r\n"));
    EXPECT_FALSE(dm.ConnectToDB());
    EXPECT_EQ(dm.ErrorMsg, NoConnectionText.arg(config.ConnectionString));
    EXPECT_FALSE(dm.IsOpen());
    EXPECT_EQ(connected.count(), 0);
    // The failed attempt must not create the missing file.
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(ConnectionTest, AFileThatIsNoDatabaseFails) {
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' make a file that exists but is not a SQLite database, so opening it fails
    // as well.
    file.write(QByteArray(4096, 'x'));
    file.close();
    TDM dm(config);
    EXPECT_FALSE(dm.ConnectToDB());
    EXPECT_FALSE(dm.IsOpen());
    EXPECT_EQ(dm.ErrorMsg, NoConnectionText.arg(config.ConnectionString));
}

TEST_F(ConnectionTest, WithoutAUsersTableTheCheckFailsAndCloses) {
    makeFile("CREATE TABLE employees (id INTEGER PRIMARY KEY, employee_name TEXT)");
    TDM dm(config);
    ASSERT_TRUE(dm.Connect());
    // CheckTables fails without a users table and also closes the connection, as IsOpen shows.
    EXPECT_FALSE(dm.CheckTables());
    EXPECT_EQ(dm.ErrorMsg,
              "No tables exist in the database: . You must run the database creation script before using this "
              "software.");
    EXPECT_FALSE(dm.IsOpen());
    // A full ConnectToDB on the same file fails and reports the general connection text.
    EXPECT_FALSE(dm.ConnectToDB());
    EXPECT_EQ(dm.ErrorMsg, NoConnectionText.arg(config.ConnectionString));
}

TEST_F(ConnectionTest, AUsersTableInAnyCaseIsEnough) {
    // The check only looks for a table named users in any letter case, so an uppercase USERS table
    // passes.
    makeFile("CREATE TABLE USERS (id INTEGER PRIMARY KEY AUTOINCREMENT, login_name TEXT, last_in REAL, last_out REAL)");
    TDM dm(config);
    ASSERT_TRUE(dm.ConnectToDB());
    EXPECT_TRUE(dm.TablesExist);
}

TEST_F(ConnectionTest, AFailedStartRecordIsAWarningNotAFailure) {
    // A users table lacking login_name makes the start record fail, yet ConnectToDB still succeeds
    // and emits exactly one Warning carrying the SQLite message.
    makeFile("CREATE TABLE users (id INTEGER PRIMARY KEY)");
    TDM dm(config);
    QSignalSpy warnings(&dm, &TDM::Warning);
    EXPECT_TRUE(dm.ConnectToDB());
    ASSERT_EQ(warnings.count(), 1);
    EXPECT_EQ(warnings[0][0].toString(), "no such column: login_name");
}

TEST_F(ConnectionTest, ReleasingTheModuleWritesTheExitRecordOrWarns) {
    CreateDatabaseFile(path());
    {
        TDM dm(config);
        ASSERT_TRUE(dm.ConnectToDB());
        services.clock().now = services.clock().now.addSecs(3600);
    }
    RawDb db(path());
    EXPECT_DOUBLE_EQ(db.value("SELECT last_out FROM users").toDouble(), DateTimeToDays(services.clock().now));

    QStringList shown;
    {
        TDM dm(config);
        ASSERT_TRUE(dm.ConnectToDB());
        QObject::connect(&dm, &TDM::Warning, [&](const QString& text) { shown << text; });
        // Dropping users through another connection makes the exit record fail when dm is
        // destroyed at the end of the block, so the destructor emits the warning.
        db.exec("DROP TABLE users");
    }
    EXPECT_EQ(shown, QStringList{"no such table: users"});
}

TEST_F(ConnectionTest, AFileLeftInWalModeReturnsToTheRollbackJournal) {
    CreateDatabaseFile(path());
    // The file is switched to WAL mode first; after connecting, the module's own query reports
    // journal mode delete.
    RawDb(path()).exec("PRAGMA journal_mode=WAL");
    TDM dm(config);
    ASSERT_TRUE(dm.ConnectToDB());
    dm.qry1.SetSQL("PRAGMA journal_mode");
    dm.qry1.Open();
    EXPECT_EQ(dm.qry1.AsString(0), "delete");
    dm.qry1.Close();
}

// A file whose schema is newer than this program's: opened, said once, and never written.
TEST_F(ConnectionTest, ADatabaseOfANewerVersionOpensReadOnlyAndSaysSo) {
    CreateDatabaseFile(path());
    // A user_version one above CurrentSchemaVersion makes the file newer than this program.
    RawDb(path()).exec(QString("PRAGMA user_version = %1").arg(CurrentSchemaVersion() + 1));
    TDM dm(config);
    QSignalSpy warnings(&dm, &TDM::Warning);
    ASSERT_TRUE(dm.ConnectToDB());
    EXPECT_TRUE(dm.ReadOnly);
    EXPECT_TRUE(dm.MadeByNewerVersion);
    ASSERT_EQ(warnings.count(), 1);
    EXPECT_TRUE(warnings[0][0].toString().contains("was made by a newer version of Presenzo"))
        << warnings[0][0].toString().toStdString();
    // A read-only connection writes no start record.
    EXPECT_EQ(RawDb(path()).value("SELECT COUNT(*) FROM users").toInt(), 0) << "no start record";
    dm.qry1.SetSQL("INSERT INTO employees (employee_name, checked_in, date_back) VALUES ('Ann', 1, 0)");
    // A write through the module's query throws AppError and leaves both employees and
    // user_version unchanged.
    EXPECT_THROW(dm.qry1.ExecSQL(), AppError);
    EXPECT_EQ(RawDb(path()).value("SELECT COUNT(*) FROM employees").toInt(), 0);
    EXPECT_EQ(RawDb(path()).value("PRAGMA user_version").toInt(), CurrentSchemaVersion() + 1);
}

// Module-level operations on a connected database.
using DataModuleTest = DataTest;

// Only q1 and qDatamanager are mapped to a query; every other type in the loop must throw AppError
// with the message "Invalid query type".
TEST_F(DataModuleTest, GetSQLKnowsTwoQueryKinds) {
    dm->qry1.SetSQL("SELECT 1");
    dm->qryDataManager.SetSQL("SELECT 2");
    EXPECT_EQ(dm->GetSQL(q1), "SELECT 1");
    EXPECT_EQ(dm->GetSQL(qDatamanager), "SELECT 2");
    for (TQueryType other : {q2, qPlanner, qReport, qSubReport}) {
        try {
            dm->GetSQL(other);
            ADD_FAILURE() << "no error for " << other;
        } catch (const AppError& error) {
            EXPECT_EQ(error.message(), "Invalid query type");
        }
    }
}

TEST_F(DataModuleTest, ExecuteQueryReportsRowsAndKeepsThemOnFailure) {
    addEmployee("Ann");
    ASSERT_TRUE(dm->ExecuteQuery("UPDATE employees SET comment='x'"));
    EXPECT_EQ(dm->RowsAffected, 1);
    // A failing statement keeps RowsAffected at its previous value of 1, records exactly one
    // error, and leaves qry1 inactive.
    EXPECT_FALSE(dm->ExecuteQuery("UPDATE employees SET nonsense=1"));
    EXPECT_EQ(dm->RowsAffected, 1);
    ASSERT_EQ(dm->LastErrors.size(), 1);
    EXPECT_EQ(dm->LastErrors[0].description, "no such column: nonsense");
    EXPECT_FALSE(dm->qry1.Active());
    // An update that matches no rows still succeeds, with RowsAffected 0.
    ASSERT_TRUE(dm->ExecuteQuery("UPDATE employees SET comment='x' WHERE id=-1"));
    EXPECT_EQ(dm->RowsAffected, 0);
}

TEST_F(DataModuleTest, GetTableNameAndRefreshDataset) {
    QueryTableModel employees(dm->Store());
    employees.SetTable("employees");
    EXPECT_EQ(dm->GetTableName(employees), "employees");
    dm->qryDataManager.SetSQL("SELECT * FROM employees");
    // For a query, GetTableName returns its SQL text rather than a table name.
    EXPECT_EQ(dm->GetTableName(dm->qryDataManager), "SELECT * FROM employees");
    dm->RefreshDataset(dm->qryDataManager);
    EXPECT_TRUE(dm->qryDataManager.IsEmpty());
    addEmployee("Ann");
    dm->RefreshDataset(dm->qryDataManager);
    EXPECT_EQ(dm->qryDataManager.AsString("employee_name"), "Ann");
    dm->qryDataManager.Close();
    // The table model shows no rows until it is refreshed, even though the employee now exists.
    EXPECT_EQ(employees.rowCount(), 0);
    dm->RefreshDataset(employees);
    ASSERT_EQ(employees.rowCount(), 1);
    EXPECT_EQ(employees.Text(0, employees.ColumnIndex("employee_name")), "Ann");
}

// A table model that kept its statement open after its first block of rows would hold the file's
// read lock and keep every other workstation from saving.
TEST_F(DataModuleTest, ARefreshedTableModelLeavesTheFileFreeForWriters) {
    RawDb other(databasePath());
    // Adds 1000 rows through a second connection, which is more than one block of the model.
    other.exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000) "
        "INSERT INTO time_audit (employee_id, time_in) SELECT i, i FROM n");
    QueryTableModel timeAudit(dm->Store());
    timeAudit.SetTable("time_audit");
    dm->RefreshDataset(timeAudit);
    EXPECT_EQ(timeAudit.rowCount(), QueryTableModel::DefaultBlockSize);
    EXPECT_TRUE(timeAudit.canFetchMore());
    // With a zero busy timeout, the write fails at once if the model still holds a read lock,
    // instead of waiting for it.
    sqlite3_busy_timeout(other.handle(), 0);
    EXPECT_EQ(
        sqlite3_exec(other.handle(), "BEGIN IMMEDIATE; DELETE FROM time_audit; COMMIT", nullptr, nullptr, nullptr),
        SQLITE_OK);
}

TEST_F(DataModuleTest, AWriteWaitsForAnotherProcessAndGivesUpAfterItsTime) {
    addEmployee("Ann");
    RawDb other(databasePath());
    other.exec("BEGIN IMMEDIATE");
    // The other connection keeps the write lock for about 300 ms, and ExecuteQuery must wait it
    // out and succeed.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.exec("COMMIT");
    });
    EXPECT_TRUE(dm->ExecuteQuery("UPDATE employees SET comment='waited'"));
    release.join();
    EXPECT_EQ(value("SELECT comment FROM employees").toString(), "waited");

    other.exec("BEGIN IMMEDIATE");
    // With the wait capped at 200 ms and the lock never released, the update must give up with
    // "database is locked" well within 3 seconds.
    dm->Store().SetMaxWaitMs(200);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(dm->ExecuteQuery("UPDATE employees SET comment='never'"));
    EXPECT_LT(timer.elapsed(), 3000);
    ASSERT_EQ(dm->LastErrors.size(), 1);
    EXPECT_EQ(dm->LastErrors[0].description, "database is locked");
    other.exec("COMMIT");
    // The refused update left the earlier value in place.
    EXPECT_EQ(value("SELECT comment FROM employees").toString(), "waited");
}
