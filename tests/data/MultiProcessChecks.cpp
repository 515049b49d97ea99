/*
 * Builds a shared database file, runs many worker processes on it and then checks what they left
 * behind. CreateWorkersDatabase creates the file and its employees. RunWorkers starts one process
 * per worker and may kill each at a random deadline, then gathers exit status and standard error
 * into a RunResult. FindInconsistencies and IntervalCount read the file afterwards. Each function
 * opens its own short-lived Connection, so no handle is shared between calls and each sees
 * whatever the workers committed to disk.
 */
#include "MultiProcessChecks.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <memory>
#include <stdexcept>
#include <vector>

#include "data/Schema.h"

namespace multiprocess {

namespace {

// A thin owner of one sqlite3 handle. It opens the handle in the constructor and closes it in the
// destructor, and it turns every failed call into std::runtime_error.
class Connection {
public:
    explicit Connection(const QString& path) {
        // The file is opened read-write without SQLITE_OPEN_CREATE, so it must already exist;
        // CreateWorkersDatabase calls CreateDatabaseFile first for that reason.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path.toStdString());
        // Workers may hold the file's lock while these checks run, so a locked database is retried
        // for up to 30 seconds instead of failing at once with SQLITE_BUSY.
        sqlite3_busy_timeout(m_db, 30000);
    }
    ~Connection() { sqlite3_close(m_db); }

    void exec(const QString& sql) {
        char* error = nullptr;
        // SQLite allocates the message, so it is copied into a std::string before sqlite3_free
        // releases it.
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string text = error ? error : "unknown error";
            sqlite3_free(error);
            throw std::runtime_error(text);
        }
    }

    // Every row of the statement, each as the texts of its columns.
    std::vector<QStringList> rows(const QString& sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        std::vector<QStringList> out;
        // Reading stops at the first step that is not SQLITE_ROW, so the rows read up to that
        // point are returned.
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                row << (sqlite3_column_type(statement, i) == SQLITE_NULL
                            ? QString()
                            : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i))));
            out.push_back(row);
        }
        sqlite3_finalize(statement);
        return out;
    }

private:
    sqlite3* m_db = nullptr;
};

}  // namespace

void CreateWorkersDatabase(const QString& path, int employees) {
    CreateDatabaseFile(path);
    Connection db(path);
    for (int i = 1; i <= employees; ++i)
        db.exec(QString("INSERT INTO employees (employee_name, checked_in) VALUES ('Worker %1', 0)").arg(i));
}

RunResult RunWorkers(const QString& workerPath, const QString& path, int processes, int changes, bool sameEmployee,
                     int killWithinMs) {
    // A killAt of -1 means this worker is never killed and is only waited for.
    struct Worker {
        std::unique_ptr<QProcess> process;
        qint64 killAt = -1;
    };
    std::vector<Worker> workers;
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= processes; ++i) {
        Worker w{std::make_unique<QProcess>()};
        // The worker gets three arguments: the file, the employee number (1 for every worker with
        // sameEmployee, otherwise i) and the number of changes.
        w.process->start(workerPath, {path, QString::number(sameEmployee ? 1 : i), QString::number(changes)});
        // The deadline is counted on the one clock shared by all workers. With killWithinMs 300,
        // bounded gives 0..299, and adding 1 puts the kill 1..300 ms after this worker's start.
        if (killWithinMs > 0) w.killAt = clock.elapsed() + QRandomGenerator::global()->bounded(killWithinMs) + 1;
        workers.push_back(std::move(w));
    }
    RunResult result;
    // Workers are waited for in start order while the others keep running. When a worker's turn
    // comes its deadline may already have passed, and then it is killed at once if it is still
    // running.
    for (auto& w : workers) {
        if (w.killAt >= 0) {
            const qint64 wait = w.killAt - clock.elapsed();
            // Whether it finished in time or had already stopped, the worker falls through to the
            // exit checks below and counts as finished or failed, not killed.
            if (wait > 0 && w.process->waitForFinished(int(wait))) {
                // It ended before its moment came.
            } else if (w.process->state() != QProcess::NotRunning) {
                w.process->kill();
                // The wait after kill lets the process actually end before its QProcess is
                // destroyed when workers goes out of scope.
                w.process->waitForFinished(60000);
                ++result.killed;
                continue;
            }
        }
        if (!w.process->waitForFinished(600000)) {
            w.process->kill();
            w.process->waitForFinished(60000);
            result.failures << QStringLiteral("a worker did not finish within ten minutes");
            continue;
        }
        const QString errors = QString::fromLocal8Bit(w.process->readAllStandardError()).trimmed();
        // Any text on standard error counts as a failure even when the exit code is 0.
        if (w.process->exitStatus() != QProcess::NormalExit || w.process->exitCode() != 0 || !errors.isEmpty())
            result.failures << QStringLiteral("exit %1: %2").arg(w.process->exitCode()).arg(errors);
        else
            ++result.finished;
    }
    return result;
}

QStringList FindInconsistencies(const QString& path) {
    Connection db(path);
    QStringList faults;
    const auto integrity = db.rows("PRAGMA integrity_check");
    // For a sound file integrity_check returns the single row "ok"; otherwise only the first
    // message row is reported.
    if (integrity.empty() || integrity.front().value(0) != "ok")
        faults << "integrity: " + (integrity.empty() ? QString() : integrity.front().join(' '));
    // A correlated subquery counts, for each employee, the intervals whose time_out is still NULL.
    for (const auto& row : db.rows("SELECT e.id, e.checked_in, (SELECT COUNT(*) FROM time_audit t WHERE "
                                   "t.employee_id = e.id AND t.time_out IS NULL) FROM employees e")) {
        const int open = row.value(2).toInt();
        if (open > 1) faults << QString("employee %1 has %2 open intervals").arg(row.value(0)).arg(open);
        // Only checked_in 1 counts as in. For example, checked_in 0 with one open interval is
        // reported, and so is checked_in 1 with none. A NULL checked_in reads as 0.
        if ((row.value(1).toInt() == 1) != (open == 1))
            faults << QString("employee %1: checked_in %2 but %3 open intervals")
                          .arg(row.value(0), row.value(1))
                          .arg(open);
    }
    // Ordered by their start, each interval must have ended before the next one began.
    QString lastEmployee, lastOut;
    bool lastOpen = false;
    // Sorting by employee, then time_in, then id puts each employee's intervals next to each
    // other, so each row only needs comparing with the one before it.
    for (const auto& row : db.rows("SELECT employee_id, time_in, time_out, id FROM time_audit WHERE employee_id IS "
                                   "NOT NULL ORDER BY employee_id, time_in, id")) {
        if (row.value(0) == lastEmployee) {
            if (lastOpen)
                faults << QString("employee %1: interval %2 begins while an earlier one is open")
                              .arg(row.value(0), row.value(3));
            else if (row.value(1).toDouble() < lastOut.toDouble())
                faults << QString("employee %1: interval %2 begins before the earlier one ended")
                              .arg(row.value(0), row.value(3));
        }
        lastEmployee = row.value(0);
        lastOut = row.value(2);
        lastOpen = row.value(2).isNull();
    }
    return faults;
}

int IntervalCount(const QString& path, qint64 employeeId) {
    Connection db(path);
    // COUNT(*) always yields exactly one row, so front() has a row to read.
    return db.rows(QString("SELECT COUNT(*) FROM time_audit WHERE employee_id=%1").arg(employeeId))
        .front()
        .value(0)
        .toInt();
}

}  // namespace multiprocess
