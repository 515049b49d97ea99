// Backups of a real database file: what they hold, and what a cancelled or killed one leaves.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "Archives.h"
#include "DataFixture.h"
#include "data/Administration.h"
#include "data/Backup.h"
#include "util/Errors.h"

namespace {
const QDateTime kNow(QDate(2026, 3, 11), QTime(19, 8, 26));

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

class BackupTest : public DataTest {
protected:
    QString backupFolder() const { return dataFolder() + "Backup/"; }
    QStringList backupFiles() const { return QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden); }
};
}  // namespace

TEST_F(BackupTest, BackupNamesFollowTheTimeStamp) {
    EXPECT_EQ(BackupFileName("/d/Backup", kNow, true, "/d/presenzo.mdb"), "/d/Backup/2026-03-11_19-08-26.zip");
    EXPECT_EQ(BackupFileName("/d/Backup/", kNow, false, "/d/presenzo.mdb"), "/d/Backup/2026-03-11_19-08-26.mdb");
}

TEST_F(BackupTest, AZippedBackupHoldsExactlyTheDatabase) {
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
    EXPECT_EQ(backupFiles(), QStringList({"2026-03-11_19-08-26.mdb", "2026-03-11_19-08-26.zip"}));

    // Two backups in one second: the first stays as it was.
    const QByteArray before = fileBytes(zipped);
    EXPECT_THROW(BackupDatabase(databasePath(), backupFolder(), kNow, true), FileError);
    EXPECT_EQ(fileBytes(zipped), before);
}

// Cancel at each stage: while another workstation keeps the file locked, while copying, while
// packing. Nothing is left in the backup folder.
TEST_F(BackupTest, ACancelledBackupLeavesNothing) {
    addEmployee("Ann");
    const struct {
        const char* name;
        bool compress;
        int cancelFrom;  // the first share at which the answer is "stop"
        bool locked;
    } cases[] = {
        {"plain, waiting for the lock", false, 0, true},
        {"plain, copying", false, 0, false},
        {"zipped, waiting for the lock", true, 0, true},
        {"zipped, copying", true, 0, false},
        {"zipped, packing", true, 51, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess holder;
        if (c.locked) {
            holder.start(DATA_WORKER_PATH, {"hold-exclusive", databasePath()});
            ASSERT_TRUE(holder.waitForReadyRead(10000));
            ASSERT_EQ(holder.readLine().trimmed(), "ready");
        }
        int asked = 0;
        const auto progress = [&](int percent) {
            ++asked;
            return c.locked ? asked < 5 : percent < c.cancelFrom;
        };
        EXPECT_THROW(BackupDatabase(databasePath(), backupFolder(), kNow, c.compress, progress), BackupCancelled);
        EXPECT_GT(asked, 0);
        EXPECT_EQ(backupFiles(), QStringList());
        if (c.locked) {
            holder.write("\n");
            ASSERT_TRUE(holder.waitForFinished(10000));
        }
    }
}

// A workstation is killed while backing up, before the copy is complete under its own name: no
// file has the backup's name, and a later backup removes what the killed one left once it is old.
TEST_F(BackupTest, AKilledBackupLeavesNothingUnderTheBackupsName) {
    addEmployee("Ann");
    const struct {
        const char* zipped;
        int killAt;
    } cases[] = {{"0", 100}, {"1", 50}, {"1", 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zipped) + " at " + std::to_string(c.killAt));
        QProcess backup;
        backup.start(DATA_WORKER_PATH,
                     {"backup-until", databasePath(), backupFolder(), c.zipped, QString::number(c.killAt)});
        ASSERT_TRUE(backup.waitForFinished(60000));
        EXPECT_EQ(backup.exitStatus(), QProcess::CrashExit) << backup.readAllStandardError().toStdString();
        EXPECT_FALSE(QFileInfo::exists(BackupFileName(backupFolder(), kNow, QString(c.zipped) == "1", databasePath())));
        for (const QString& left : backupFiles()) EXPECT_TRUE(left.startsWith('~')) << left.toStdString();
    }
    ASSERT_FALSE(backupFiles().isEmpty());
    const QString later = BackupDatabase(databasePath(), backupFolder(), QDateTime::currentDateTime().addDays(2), true);
    EXPECT_EQ(backupFiles(), QStringList{QFileInfo(later).fileName()});
}
