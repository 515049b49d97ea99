// Restores from backup archives into a real data folder: what is refused leaves the folder as it
// was, byte for byte; what passes replaces the database in one transaction of the live file.
#include <sys/mount.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "Archives.h"
#include "DataFixture.h"
#include "data/Administration.h"
#include "data/Backup.h"
#include "data/Restore.h"
#include "data/Schema.h"
#include "util/Errors.h"

namespace {
const QDateTime kNow(QDate(2026, 3, 11), QTime(19, 8, 26));

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A tmpfs of that size mounted for the test's life, so that a full disk is a real one.
class ScopedTmpfs {
public:
    explicit ScopedTmpfs(const char* size) {
        m_mounted = m_dir.isValid() && ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                                               (QByteArray("size=") + size).constData()) == 0;
    }
    ~ScopedTmpfs() {
        if (m_mounted) ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path() + "/"; }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

class RestoreTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        QDir().mkpath(backupFolder());  // as the data manager makes it before asking for the archive
    }
    QString backupFolder() const { return dataFolder() + "Backup/"; }
    int employees() { return value("SELECT COUNT(*) FROM employees").toInt(); }
    QStringList leftovers() const {
        return QDir(backupFolder()).entryList({"restoring-*"}, QDir::AllEntries | QDir::Hidden);
    }

    // Rows enough that the database spans many pages.
    void fillWithEmployees(int count) {
        RawDb other(databasePath());
        other.exec("BEGIN");
        for (int i = 0; i < count; ++i)
            other.exec("INSERT INTO employees (employee_name, comment) VALUES (?, ?)",
                       {QString("Employee %1").arg(i), QString(2000, QChar('a' + i % 26))});
        other.exec("COMMIT");
    }

    QTemporaryDir work;
};
}  // namespace

TEST_F(RestoreTest, RestoreBringsBackTheDatabaseAndKeepsWhatItReplaced) {
    addEmployee("Ann");
    const QString zipped = BackupDatabase(databasePath(), backupFolder(), kNow, true);
    addEmployee("Bob");
    ASSERT_EQ(employees(), 2);

    const RestoreReport report = RestoreFromArchive(zipped, databasePath(), backupFolder(), kNow.addSecs(60));
    EXPECT_EQ(report.Restored, QStringList{"presenzo.mdb"});
    // The data module's own connection sees the restored rows at once: the file was never swapped.
    EXPECT_EQ(employees(), 1);
    EXPECT_TRUE(CheckDatabaseFile(databasePath()).IntegrityOk);
    EXPECT_EQ(report.KeptIn, backupFolder() + "before-restore-2026-03-11_19-09-26/");
    RawDb kept(report.KeptIn + "presenzo.mdb");
    EXPECT_EQ(kept.value("SELECT COUNT(*) FROM employees").toInt(), 2);
    EXPECT_EQ(leftovers(), QStringList());
}

// Every archive below is refused with its reason, and the data folder (the database, the backup
// folder and all else) is byte for byte what it was.
TEST_F(RestoreTest, RestoreRefusesWhatNoBackupHoldsAndChangesNothing) {
    addEmployee("Ann");
    const QByteArray database = fileBytes(databasePath());
    QByteArray damaged = database;
    damaged.replace(4096, 4096, QByteArray(4096, 'Z'));

    const auto databaseFile = [&](const QString& name, const QStringList& statements) {
        const QString path = work.filePath(name);
        {
            RawDb made(path, true);
            for (const QString& sql : statements) made.exec(sql);
        }
        return fileBytes(path);
    };
    const QByteArray foreign =
        databaseFile("foreign.db", {"CREATE TABLE notes (text TEXT)", "INSERT INTO notes VALUES ('x')"});
    QFile::copy(databasePath(), work.filePath("newer.mdb"));
    const QByteArray newer =
        databaseFile("newer.mdb", {QString("PRAGMA user_version = %1").arg(CurrentSchemaVersion() + 1)});

    // A zip bomb: 64 MiB of zeros packs to some 64 KiB; the same packed bytes also go out under
    // sizes they do not have.
    ASSERT_TRUE(writeZip(work.filePath("zeros.zip"), {{"presenzo.mdb", QByteArray(64 << 20, '\0')}}));
    const PackedEntry zeros = readPacked(work.filePath("zeros.zip"));
    ASSERT_FALSE(zeros.packed.isEmpty());
    ASSERT_TRUE(writeZipClaiming(work.filePath("claims-small.zip"), "presenzo.mdb", zeros, 100000));
    ASSERT_TRUE(writeZipClaiming(work.filePath("claims-huge.zip"), "presenzo.mdb", zeros, quint64(5) << 30));

    const struct {
        const char* name;
        QList<ArchiveEntry> entries;  // for the archives not made above
        const char* reason;
    } cases[] = {
        {"parent", {{"presenzo.mdb", database}, {"../evil", "x"}}, "outside the data folder"},
        {"absolute", {{"/etc/evil", "x"}, {"presenzo.mdb", database}}, "outside the data folder"},
        {"link", {{"presenzo.mdb", database}, {"Reports", "/etc", true}}, "outside the data folder"},
        {"settings",
         {{"presenzo.mdb", database}, {"Presenzo.ini", "[Security]\r\nSecurity=0\r\n"}},
         "no part of a backup"},
        {"report", {{"Reports/Mine.fr3", "<r/>"}, {"presenzo.mdb", database}}, "no part of a backup"},
        {"twice", {{"presenzo.mdb", database}, {"presenzo.mdb", database}}, "twice"},
        {"empty", {}, "not a zip archive that can be read"},
        {"not a database", {{"presenzo.mdb", "just text, not a database file at all"}}, "cannot be used"},
        {"damaged", {{"presenzo.mdb", damaged}}, "malformed"},
        {"foreign", {{"presenzo.mdb", foreign}}, "lacks the program's tables (employees, resources"},
        {"newer", {{"presenzo.mdb", newer}}, "made by a newer version"},
        {"zeros", {}, "times its packed size"},
        {"claims-small", {}, "presenzo.mdb in the archive is damaged"},
        {"claims-huge", {}, "more than the 4096 MB a restore allows"},
    };
    const QMap<QString, QByteArray> before = folderSnapshot(dataFolder());
    ASSERT_TRUE(before.contains("presenzo.mdb"));
    ASSERT_TRUE(before.contains("Backup/"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString zip = work.filePath(QString(c.name) + ".zip");
        if (!QFileInfo::exists(zip)) {
            ASSERT_TRUE(writeZip(zip, c.entries));
        }
        try {
            RestoreFromArchive(zip, databasePath(), backupFolder(), kNow);
            ADD_FAILURE() << "the restore went through";
        } catch (const AppError& error) {
            EXPECT_TRUE(error.message().contains(c.reason)) << error.message().toStdString();
            EXPECT_TRUE(error.message().endsWith("nothing was restored.")) << error.message().toStdString();
        }
        EXPECT_EQ(folderSnapshot(dataFolder()), before);
        EXPECT_EQ(employees(), 1);
        EXPECT_FALSE(QFileInfo::exists(dataFolder() + "../evil"));
    }
}

// The data folder lies on a small file system of its own; the archive would not fit on it.
TEST_F(RestoreTest, RestoreRefusesAnArchiveLargerThanTheFreeSpace) {
    ScopedTmpfs disk("16m");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    const QString data = disk.path() + "data/";
    QDir().mkpath(data + "Backup");
    CreateDatabaseFile(data + "presenzo.mdb");

    // A sound backup of 24 MiB that does not pack smaller: random bytes in a table of the office's own.
    const QString big = work.filePath("big/presenzo.mdb");
    QDir().mkpath(work.filePath("big"));
    CreateDatabaseFile(big);
    {
        RawDb made(big);
        made.exec("CREATE TABLE attachments (content BLOB)");
        for (int i = 0; i < 24; ++i) made.exec("INSERT INTO attachments VALUES (randomblob(1048576))");
    }
    ASSERT_TRUE(writeZip(work.filePath("big.zip"), {{"presenzo.mdb", fileBytes(big)}}));

    const QMap<QString, QByteArray> before = folderSnapshot(data);
    try {
        RestoreFromArchive(work.filePath("big.zip"), data + "presenzo.mdb", data + "Backup/", kNow);
        ADD_FAILURE() << "the restore went through";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.message().startsWith("There is not enough free space on " + disk.path().chopped(1)))
            << error.message().toStdString();
    }
    EXPECT_EQ(folderSnapshot(data), before);
}

// The database is the last file a restore replaces; another workstation keeps it busy.
TEST_F(RestoreTest, ARestoreThatFailsOnItsLastFileLeavesTheOldDataFolder) {
    addEmployee("Ann");
    const QString zipped = BackupDatabase(databasePath(), work.path(), kNow, true);
    addEmployee("Bob");
    QProcess holder;
    holder.start(DATA_WORKER_PATH, {"hold-write", databasePath()});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), "ready");

    const QMap<QString, QByteArray> before = folderSnapshot(dataFolder());
    try {
        RestoreFromArchive(zipped, databasePath(), backupFolder(), kNow);
        ADD_FAILURE() << "the restore went through";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.message().startsWith("The database is in use by another workstation; nothing was restored."))
            << error.message().toStdString();
    }
    EXPECT_EQ(folderSnapshot(dataFolder()), before);
    holder.write("\n");
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(employees(), 2);
    EXPECT_EQ(leftovers(), QStringList());
}

// A workstation restoring is killed at points of the restore (unpacking, checking, keeping the old
// copy, half-way through writing the pages, after the last write): the data is the old or the new
// one, sound, and after the next start nothing of the restore's own is left. (The database's own
// journal of the broken write is SQLite's: harmless, and gone with the next write.)
TEST_F(RestoreTest, ARestoreKilledHalfWayLeavesTheOldOrTheNewDataAndNoLeftovers) {
    fillWithEmployees(2000);
    const QString zipped = BackupDatabase(databasePath(), work.path(), kNow, true);
    exec("DELETE FROM employees WHERE id > 100");
    addEmployee("Added after the backup");
    const int oldCount = employees(), newCount = 2000;

    const struct {
        int killAt;
        bool restored;
    } cases[] = {{5, false}, {45, false}, {59, false}, {65, false}, {100, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.killAt);
        QProcess restorer;
        restorer.start(DATA_WORKER_PATH,
                       {"restore-until", databasePath(), backupFolder(), zipped, QString::number(c.killAt)});
        ASSERT_TRUE(restorer.waitForFinished(60000));
        EXPECT_EQ(restorer.exitStatus(), QProcess::CrashExit) << restorer.readAllStandardError().toStdString();
        if (c.killAt == 65) {
            EXPECT_TRUE(QFileInfo::exists(databasePath() + "-journal")) << "killed while writing the pages";
        }

        // The next start.
        dm->CloseConnection();
        ASSERT_TRUE(dm->ConnectToDB()) << dm->ErrorMsg.toStdString();
        EXPECT_EQ(employees(), c.restored ? newCount : oldCount);
        EXPECT_TRUE(CheckDatabaseFile(databasePath()).IntegrityOk);
        EXPECT_EQ(leftovers(), QStringList());
    }
}
