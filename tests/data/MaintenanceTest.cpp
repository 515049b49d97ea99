#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "DataFixture.h"
#include "data/Administration.h"
#include "data/Maintenance.h"
#include "data/Schema.h"
#include "util/Errors.h"

namespace {
const QDateTime kNow(QDate(2026, 3, 11), QTime(19, 8, 26));

struct Entry {
    QString name;
    QByteArray content;
    bool link = false;
};

void writeZip(const QString& path, const QList<Entry>& entries) {
    QuaZip zip(path);
    ASSERT_TRUE(zip.open(QuaZip::mdCreate));
    for (const Entry& e : entries) {
        QuaZipFile file(&zip);
        QuaZipNewInfo info(e.name);
        if (e.link) info.externalAttr = quint32(0120777) << 16;
        ASSERT_TRUE(file.open(QIODevice::WriteOnly, info));
        file.write(e.content);
        file.close();
    }
    zip.close();
}

QStringList zipNames(const QString& path) {
    QuaZip zip(path);
    zip.open(QuaZip::mdUnzip);
    return zip.getFileNameList();
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

class MaintenanceTest : public DataTest {
protected:
    QString backupFolder() const { return dataFolder() + "Backup/"; }
    int employees() { return value("SELECT COUNT(*) FROM employees").toInt(); }
};
}  // namespace

TEST_F(MaintenanceTest, BackupNamesFollowTheTimeStamp) {
    EXPECT_EQ(BackupFileName("/d/Backup", kNow, true, "/d/presenzo.mdb"), "/d/Backup/2026-03-11_19-08-26.zip");
    EXPECT_EQ(BackupFileName("/d/Backup/", kNow, false, "/d/presenzo.mdb"), "/d/Backup/2026-03-11_19-08-26.mdb");
}

TEST_F(MaintenanceTest, AZippedBackupHoldsExactlyTheDatabase) {
    addEmployee("Ann");
    QFile other(dataFolder() + "notes.txt");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not part of a backup");
    other.close();

    const QString zipped = BackupDatabase(databasePath(), backupFolder(), kNow, true);
    EXPECT_EQ(zipped, backupFolder() + "2026-03-11_19-08-26.zip");
    EXPECT_EQ(zipNames(zipped), QStringList{"presenzo.mdb"});

    const QString plain = BackupDatabase(databasePath(), backupFolder(), kNow, false);
    EXPECT_TRUE(CheckDatabaseFile(plain).IntegrityOk);
    RawDb copy(plain);
    EXPECT_EQ(copy.value("SELECT employee_name FROM employees").toString(), "Ann");

    // Two backups in one second: the first stays as it was.
    const QByteArray before = fileBytes(zipped);
    EXPECT_THROW(BackupDatabase(databasePath(), backupFolder(), kNow, true), FileError);
    EXPECT_EQ(fileBytes(zipped), before);
}

TEST_F(MaintenanceTest, RestoreBringsBackTheArchiveAndKeepsWhatItReplaced) {
    addEmployee("Ann");
    const QString zipped = BackupDatabase(databasePath(), backupFolder(), kNow, true);
    addEmployee("Bob");
    ASSERT_EQ(employees(), 2);

    // An archive that also holds a settings file and a report writes them into the data folder.
    QFile settings(dataFolder() + "Presenzo.ini");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[Options]\r\nLanguage=German\r\n");
    settings.close();
    QTemporaryDir work;
    {
        QuaZip source(zipped);
        ASSERT_TRUE(source.open(QuaZip::mdUnzip));
        source.goToFirstFile();
        QuaZipFile entry(&source);
        ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
        const QByteArray database = entry.readAll();
        writeZip(work.filePath("full.zip"),
                 {{"presenzo.mdb", database}, {"Presenzo.ini", "[Options]\r\n"}, {"Reports/Mine.fr3", "<r/>"}});
    }
    const RestoreReport report =
        RestoreFromArchive(work.filePath("full.zip"), dataFolder(), databasePath(), backupFolder(), kNow);
    EXPECT_EQ(report.Restored, (QStringList{"presenzo.mdb", "Presenzo.ini", "Reports/Mine.fr3"}));
    // The data module's own connection sees the restored rows at once: the file was never swapped.
    EXPECT_EQ(employees(), 1);
    EXPECT_EQ(fileBytes(dataFolder() + "Reports/Mine.fr3"), "<r/>");
    // What the restore replaced is kept, so it can be undone.
    RawDb kept(report.KeptIn + "presenzo.mdb");
    EXPECT_EQ(kept.value("SELECT COUNT(*) FROM employees").toInt(), 2);
    EXPECT_EQ(fileBytes(report.KeptIn + "Presenzo.ini"), "[Options]\r\nLanguage=German\r\n");
    EXPECT_EQ(fileBytes(dataFolder() + "Presenzo.ini"), "[Options]\r\n");
}

TEST_F(MaintenanceTest, RestoreRefusesBadArchivesAndChangesNothing) {
    addEmployee("Ann");
    const QByteArray database = fileBytes(databasePath());
    QByteArray damaged = database;
    damaged.replace(4096, 4096, QByteArray(4096, 'Z'));
    QTemporaryDir work;
    const struct {
        const char* name;
        QList<Entry> entries;
        const char* reason;
    } cases[] = {
        {"parent", {{"presenzo.mdb", database}, {"../evil", "x"}}, "outside the data folder"},
        {"absolute", {{"/etc/evil", "x"}, {"presenzo.mdb", database}}, "outside the data folder"},
        {"link", {{"presenzo.mdb", database}, {"Reports", "/etc", true}}, "outside the data folder"},
        {"no database", {{"Presenzo.ini", "[Options]"}}, "holds no database"},
        {"not a database", {{"presenzo.mdb", "just text, not a database file at all"}}, "cannot be used"},
        {"damaged", {{"presenzo.mdb", damaged}}, "malformed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString zip = work.filePath(QString(c.name) + ".zip");
        writeZip(zip, c.entries);
        try {
            RestoreFromArchive(zip, dataFolder(), databasePath(), backupFolder(), kNow);
            ADD_FAILURE() << "the restore went through";
        } catch (const AppError& error) {
            EXPECT_TRUE(error.message().contains(c.reason)) << error.message().toStdString();
        }
        EXPECT_EQ(employees(), 1);
        EXPECT_FALSE(QFileInfo::exists(dataFolder() + "../evil"));
        EXPECT_FALSE(QDir(backupFolder()).exists());
    }
}

TEST_F(MaintenanceTest, RepairCompactsASoundFileInPlace) {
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
    EXPECT_EQ(employees(), 1);
}

TEST_F(MaintenanceTest, RepairRebuildsADamagedFileKeepingTheDamagedOneBeside) {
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
        file.seek((rootPage - 1) * pageSize + 8);
        file.write(QByteArray(int(pageSize / 2), '\x11'));
    }
    ASSERT_TRUE(dm->ConnectToDB());
    const RepairReport report = RepairDatabase(dm->Store(), databasePath(), kNow);
    EXPECT_FALSE(report.ProblemsFound.isEmpty());
    EXPECT_TRUE(report.Rebuilt);
    EXPECT_EQ(report.RowsKept, rowsBefore);
    EXPECT_TRUE(QFileInfo::exists(report.DamagedCopy));
    EXPECT_TRUE(report.DamagedCopy.endsWith("presenzo.damaged-2026-03-11_19-08-26.mdb"));
    EXPECT_TRUE(CheckDatabaseFile(databasePath()).IntegrityOk);
    EXPECT_EQ(employees(), 300);
}
