// Backups and repairs while another workstation, a real process, goes on saving statuses.
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <memory>

#include "DataFixture.h"
#include "MultiProcessChecks.h"
#include "data/Administration.h"
#include "data/Backup.h"
#include "data/Maintenance.h"
#include "util/Errors.h"

namespace {
const QDateTime kStart(QDate(2026, 3, 11), QTime(19, 8, 0));
constexpr int Changes = 400;

class MaintenanceWhileOthersWorkTest : public DataTest {
protected:
    QProcess worker;
    qint64 workerEmployee = 0;

    void SetUp() override {
        DataTest::SetUp();
        exec("INSERT INTO employees (employee_name, checked_in) VALUES ('Worker', 0)");
        workerEmployee = value("SELECT id FROM employees WHERE employee_name='Worker'").toLongLong();
    }

    // Starts the other workstation and waits until its first saves are in the file.
    void startWorker() {
        worker.start(DATA_WORKER_PATH, {databasePath(), QString::number(workerEmployee), QString::number(Changes)});
        ASSERT_TRUE(worker.waitForStarted());
        for (int wait = 0; wait < 3000 && multiprocess::IntervalCount(databasePath(), workerEmployee) < 2; ++wait)
            QTest::qWait(10);
        ASSERT_GE(multiprocess::IntervalCount(databasePath(), workerEmployee), 2) << "the worker did not start saving";
    }

    // The worker ran to its end without an error, and every save it made is in the file.
    void expectWorkerLostNothing() {
        ASSERT_TRUE(worker.waitForFinished(180000));
        EXPECT_EQ(worker.exitCode(), 0);
        EXPECT_EQ(worker.readAllStandardError().toStdString(), "");
        EXPECT_EQ(multiprocess::IntervalCount(databasePath(), workerEmployee), Changes / 2);
        EXPECT_EQ(multiprocess::FindInconsistencies(databasePath()), QStringList());
    }

    bool workerRunning() const { return worker.state() == QProcess::Running; }
};

QString unzipOnlyEntry(const QString& zipPath, const QString& folder) {
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdUnzip) || zip.getEntriesCount() != 1 || !zip.goToFirstFile()) return {};
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly)) return {};
    const QString target = QDir(folder).filePath(zip.getCurrentFileName());
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly)) return {};
    out.write(entry.readAll());
    return target;
}
}  // namespace

// Every backup taken while the other process saves is a sound file showing a moment between two
// of its saves (each open interval agrees with its employee's status), zipped or not.
TEST_F(MaintenanceWhileOthersWorkTest, BackupsTakenWhileAnotherProcessWritesAreSoundCopies) {
    startWorker();
    QStringList backups;
    int takenWhileWriting = 0;
    for (int i = 0; i < 12 && workerRunning(); ++i) {
        const bool before = workerRunning();
        backups << BackupDatabase(databasePath(), dataFolder() + "Backup/", kStart.addSecs(i), i % 3 == 2);
        takenWhileWriting += before && workerRunning();
    }
    expectWorkerLostNothing();
    EXPECT_GE(takenWhileWriting, 2) << "the backups did not overlap the other process's saves";

    QTemporaryDir unpacked;
    for (const QString& backup : std::as_const(backups)) {
        SCOPED_TRACE(backup.toStdString());
        const QString copy = backup.endsWith(".zip") ? unzipOnlyEntry(backup, unpacked.path()) : backup;
        ASSERT_FALSE(copy.isEmpty()) << "a zipped backup holds exactly the database";
        EXPECT_TRUE(CheckDatabaseFile(copy).IntegrityOk);
        EXPECT_EQ(multiprocess::FindInconsistencies(copy), QStringList());
        EXPECT_GE(multiprocess::IntervalCount(copy, workerEmployee), 2);
        if (copy != backup) QFile::remove(copy);
    }
}

// A repair while the other process saves either waits for its turn and compacts the file, or says
// the file is in use; the other process sees no error and every one of its saves is kept.
TEST_F(MaintenanceWhileOthersWorkTest, RepairWhileAnotherProcessWritesLosesNothing) {
    startWorker();
    int repaired = 0, busy = 0, whileWriting = 0;
    for (int i = 0; i < 6 && workerRunning(); ++i) {
        const bool before = workerRunning();
        try {
            const RepairReport report = RepairDatabase(dm->Store(), databasePath(), kStart.addSecs(i));
            EXPECT_TRUE(report.ProblemsFound.isEmpty()) << report.ProblemsFound.join('\n').toStdString();
            EXPECT_FALSE(report.Rebuilt);
            ++repaired;
        } catch (const AppError& error) {
            EXPECT_EQ(error.message(),
                      "Error opening " + QDir::toNativeSeparators(databasePath()) + " for exclusive use.");
            ++busy;
        }
        whileWriting += before && workerRunning();
    }
    expectWorkerLostNothing();
    EXPECT_GE(whileWriting, 1) << "no repair overlapped the other process's saves";
    RecordProperty("repaired", repaired);
    RecordProperty("busy", busy);
    EXPECT_EQ(value("SELECT COUNT(*) FROM time_audit").toInt(), Changes / 2) << "our own connection sees it all";
}

// Four workstations change statuses without a pause while backups are taken of a file of many
// pages: each backup finishes while they go on writing, and is a sound copy of one moment.
TEST_F(MaintenanceWhileOthersWorkTest, BackupsFinishWhileFourProcessesWriteWithoutPause) {
    {
        RawDb other(databasePath());
        other.exec("BEGIN");
        for (int i = 0; i < 2000; ++i)
            other.exec("INSERT INTO messages (message) VALUES (?)", {QString(2000, QChar('a' + i % 26))});
        other.exec("COMMIT");
    }
    std::vector<std::unique_ptr<QProcess>> writers;
    std::vector<qint64> ids;
    for (int i = 0; i < 4; ++i) {
        exec(QString("INSERT INTO employees (employee_name, checked_in) VALUES ('Writer %1', 0)").arg(i));
        ids.push_back(value(QString("SELECT id FROM employees WHERE employee_name='Writer %1'").arg(i)).toLongLong());
        writers.push_back(std::make_unique<QProcess>());
        writers.back()->start(DATA_WORKER_PATH, {databasePath(), QString::number(ids.back()), "100000000"});
        ASSERT_TRUE(writers.back()->waitForStarted());
    }
    for (const qint64 id : ids)
        for (int wait = 0; wait < 3000 && multiprocess::IntervalCount(databasePath(), id) < 2; ++wait) QTest::qWait(10);
    for (const qint64 id : ids)
        ASSERT_GE(multiprocess::IntervalCount(databasePath(), id), 2) << "a writer did not start";

    QTemporaryDir unpacked;
    for (const bool compress : {false, true}) {
        SCOPED_TRACE(compress ? "zipped" : "plain");
        // Run aside, so that a backup that never ends fails the test instead of hanging it.
        auto backup = std::async(std::launch::async, [&] {
            return BackupDatabase(databasePath(), dataFolder() + "Backup/", kStart, compress);
        });
        if (backup.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
            for (const auto& writer : writers) writer->kill();
            backup.wait();
            FAIL() << "the backup did not finish while the others wrote";
        }
        const QString file = backup.get();
        for (const auto& writer : writers) EXPECT_EQ(writer->state(), QProcess::Running) << "the writers went on";
        const QString copy = compress ? unzipOnlyEntry(file, unpacked.path()) : file;
        ASSERT_FALSE(copy.isEmpty());
        EXPECT_TRUE(CheckDatabaseFile(copy).IntegrityOk);
        EXPECT_EQ(multiprocess::FindInconsistencies(copy), QStringList());
        RawDb taken(copy);
        EXPECT_EQ(taken.value("SELECT COUNT(*) FROM messages").toInt(), 2000);
    }
    for (const auto& writer : writers) {
        EXPECT_EQ(writer->readAllStandardError().toStdString(), "") << "no writer saw an error";
        writer->kill();
        writer->waitForFinished();
    }
}
