/*
 * Tests RepairDatabase on the fixture's file in three cases. A sound file is compacted in place. A
 * file held by another connection's read transaction is refused with an exclusive-use error, and
 * the other connection goes on working. A file with a damaged index is rebuilt, with the damaged
 * copy kept beside it.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "DataFixture.h"
#include "data/Administration.h"
#include "data/Maintenance.h"
#include "data/Schema.h"
#include "util/Errors.h"

namespace {
// A fixed time passed to each repair; it shows up in the damaged copy's name as
// 2026-03-11_19-08-26.
const QDateTime kNow(QDate(2026, 3, 11), QTime(19, 8, 26));

class MaintenanceTest : public DataTest {
protected:
    int employees() { return value("SELECT COUNT(*) FROM employees").toInt(); }
};
}  // namespace

TEST_F(MaintenanceTest, RepairCompactsASoundFileInPlace) {
    // Deleting all but the first ten of 200 rows leaves free pages, so compacting must shrink the
    // file.
    for (int i = 0; i < 200; ++i) addEmployee(QString("Employee %1").arg(i));
    exec("DELETE FROM employees WHERE id > 10");
    const qint64 before = QFileInfo(databasePath()).size();
    const RepairReport report = RepairDatabase(dm->Store(), databasePath(), kNow);
    EXPECT_TRUE(report.ProblemsFound.isEmpty()) << report.ProblemsFound.join('\n').toStdString();
    EXPECT_FALSE(report.Rebuilt);
    EXPECT_LT(QFileInfo(databasePath()).size(), before);
    EXPECT_EQ(employees(), 10);
}

TEST_F(MaintenanceTest, RepairReportsAFileThatAnotherConnectionKeepsBusy) {
    RawDb other(databasePath());
    other.exec("BEGIN");
    other.value("SELECT COUNT(*) FROM employees");  // a read transaction holds the file
    try {
        RepairDatabase(dm->Store(), databasePath(), kNow);
        ADD_FAILURE() << "the repair went through";
    } catch (const AppError& error) {
        EXPECT_EQ(error.message(), "Error opening " + QDir::toNativeSeparators(databasePath()) + " for exclusive use.");
    }
    // The other connection loses nothing and can go on.
    other.exec("INSERT INTO employees (employee_name) VALUES ('Still here')");
    other.exec("COMMIT");
    // The count of 1 shows that the row the other connection committed is in the file.
    EXPECT_EQ(employees(), 1);
}

TEST_F(MaintenanceTest, RepairRebuildsADamagedFileKeepingTheDamagedOneBeside) {
    // The index over the long comments gives the check something to find, while the table rows
    // stay readable.
    exec("CREATE INDEX ix_comment ON employees(comment)");
    for (int i = 0; i < 300; ++i)
        exec(QString("INSERT INTO employees (employee_name, comment) VALUES ('E%1', '%2')")
                 .arg(i)
                 .arg(QString(150, QChar('a' + i % 26))));
    const int rowsBefore = value("SELECT (SELECT COUNT(*) FROM employees) + (SELECT COUNT(*) FROM users)").toInt();
    // Damage the index only: every row can still be read, but the check fails.
    const qint64 rootPage = value("SELECT rootpage FROM sqlite_master WHERE name='ix_comment'").toLongLong();
    const qint64 pageSize = value("PRAGMA page_size").toLongLong();
    dm->CloseConnection();
    {
        QFile file(databasePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Pages are numbered from 1, so the root page begins at (rootPage - 1) * pageSize. The
        // write starts 8 bytes in and covers half a page. The connection is closed before the
        // write and reopened after it, so the change goes straight to the file.
        file.seek((rootPage - 1) * pageSize + 8);
        file.write(QByteArray(int(pageSize / 2), '\x11'));
    }
    ASSERT_TRUE(dm->ConnectToDB());
    const RepairReport report = RepairDatabase(dm->Store(), databasePath(), kNow);
    EXPECT_FALSE(report.ProblemsFound.isEmpty());
    EXPECT_TRUE(report.Rebuilt);
    // RowsKept counts the rows of both tables carried into the rebuilt file.
    EXPECT_EQ(report.RowsKept, rowsBefore);
    EXPECT_TRUE(QFileInfo::exists(report.DamagedCopy));
    EXPECT_TRUE(report.DamagedCopy.endsWith("presenzo.damaged-2026-03-11_19-08-26.mdb"));
    EXPECT_TRUE(CheckDatabaseFile(databasePath()).IntegrityOk);
    EXPECT_EQ(employees(), 300);
}
