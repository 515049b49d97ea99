#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "DataFixture.h"
#include "MultiProcessChecks.h"
#include "Workstation.h"
#include "data/Schema.h"

// Several workstations change statuses on one file at the same time: every interval opened is
// closed again, nothing is lost, the file stays sound and no workstation sees an error.
TEST(MultiProcessTest, EightWorkstationsChangingStatusesAtOnceLoseNothing) {
    constexpr int Processes = 8;
    constexpr int Changes = 200;
    QTemporaryDir folder;
    const QString path = folder.filePath("presenzo.mdb");
    CreateDatabaseFile(path);
    {
        RawDb db(path);
        for (int i = 1; i <= Processes; ++i)
            db.exec(QString("INSERT INTO employees (employee_name, checked_in) VALUES ('Worker %1', 0)").arg(i));
    }

    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 1; i <= Processes; ++i) {
        auto worker = std::make_unique<QProcess>();
        worker->start(DATA_WORKER_PATH, {path, QString::number(i), QString::number(Changes)});
        workers.push_back(std::move(worker));
    }
    for (auto& worker : workers) {
        ASSERT_TRUE(worker->waitForFinished(180000));
        EXPECT_EQ(worker->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(worker->exitCode(), 0);
        EXPECT_EQ(worker->readAllStandardError().toStdString(), "");
    }

    RawDb db(path);
    EXPECT_EQ(db.value("PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(db.value("PRAGMA journal_mode").toString(), "delete");
    for (int i = 1; i <= Processes; ++i) {
        SCOPED_TRACE(i);
        const QString employee = QString(" FROM time_audit WHERE employee_id=%1").arg(i);
        EXPECT_EQ(db.value("SELECT COUNT(*)" + employee).toLongLong(), Changes / 2);
        EXPECT_EQ(db.value("SELECT COUNT(*)" + employee + " AND (time_in IS NULL OR time_out IS NULL)").toLongLong(),
                  0);
        EXPECT_EQ(db.value("SELECT COUNT(*)" + employee + " AND time_out < time_in").toLongLong(), 0);
        EXPECT_EQ(db.value(QString("SELECT checked_in FROM employees WHERE id=%1").arg(i)).toLongLong(), 0);
    }
    // Every workstation runs as the same operating-system user: one start record, not one each.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM users").toLongLong(), 1);
}

// Workstations killed (SIGKILL) in the middle of board saves: the row and its interval land
// together or not at all, so the file stays sound and checked_in always agrees with the open
// intervals. scripts/stress runs a hundred such rounds.
TEST(MultiProcessTest, WorkstationsKilledDuringBoardSavesLeaveRowsAndIntervalsAgreeing) {
    QTemporaryDir folder;
    const QString path = folder.filePath("presenzo.mdb");
    multiprocess::CreateWorkersDatabase(path, 4);
    int killed = 0;
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        const auto run = multiprocess::RunWorkers(DATA_WORKER_PATH, path, 4, 300, false, 300);
        killed += run.killed;
        EXPECT_EQ(run.failures, QStringList());
        EXPECT_EQ(multiprocess::FindInconsistencies(path), QStringList());
    }
    EXPECT_GT(killed, 0);
}

// Two workstations loaded the board while Ann was out; both click her In. However the clicks
// interleave, she has one open interval, not two.
TEST(MultiProcessTest, TwoStaleBoardsOpenOneIntervalForOneArrival) {
    QTemporaryDir folder;
    const QString path = folder.filePath("presenzo.mdb");
    CreateDatabaseFile(path);
    RawDb(path).exec("INSERT INTO employees (employee_name, checked_in) VALUES ('Ann', 0)");
    Workstation first("arrive", {path, "1"});
    Workstation second("arrive", {path, "1"});
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(second.start());
    first.signal();
    second.signal();
    EXPECT_TRUE(first.finish());
    EXPECT_TRUE(second.finish());
    RawDb db(path);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM time_audit WHERE employee_id=1").toLongLong(), 1);
    EXPECT_EQ(db.value("SELECT checked_in FROM employees WHERE id=1").toLongLong(), 1);
}
