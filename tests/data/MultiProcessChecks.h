#pragma once

#include <QString>
#include <QStringList>

// Several workstations on one database file, each a tests_data_worker process saving statuses
// through the board's own save. The multi-process test runs these checks briefly; the stress
// program (scripts/stress) repeats them at length.
namespace multiprocess {

// A new database file holding `employees` employees "Worker 1", "Worker 2", ..., all Out.
void CreateWorkersDatabase(const QString& path, int employees);

struct RunResult {
    int finished = 0;      // workers that ran to their end
    int killed = 0;        // workers stopped with SIGKILL before their end
    QStringList failures;  // exit codes and error output of workers that failed on their own
};

// Starts `processes` workers on the file; worker i changes the status of employee i (or of
// employee 1 for all of them with sameEmployee) `changes` times. With killWithinMs > 0 each
// worker is killed with SIGKILL at a random moment within that many milliseconds of its start.
RunResult RunWorkers(const QString& workerPath, const QString& path, int processes, int changes, bool sameEmployee,
                     int killWithinMs = 0);

// What is wrong with the file now, one text per fault; empty when the file is sound: integrity
// "ok", no employee with more than one open interval, `checked_in` set exactly when an interval
// is open, and no two intervals of one employee overlapping.
QStringList FindInconsistencies(const QString& path);

// The intervals of one employee.
int IntervalCount(const QString& path, qint64 employeeId);

}  // namespace multiprocess
