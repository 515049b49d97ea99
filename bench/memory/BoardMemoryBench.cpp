// BM_BoardPeakMemory10k: the main window showing a board of 10,000 employees, and the peak memory
// (resident set) the process needed for it. Run it on its own:
//
//     build/bin/presenzo_memory_bench
//
// Counters: PeakRSS_MB, the process's peak resident memory while the window was made, connected,
// filled and painted (VmHWM); StartRSS_MB, its resident memory before (the libraries and the Qt
// application); PeakAboveStart_MB, the difference. PeakWasReset is 0 where the system could not
// start the peak afresh: PeakRSS_MB is then the peak of the whole run, which here is the same.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "PeakMemory.h"
#include "app/fMain.h"
#include "board/BoardModel.h"
#include "board/ui/BoardPage.h"
#include "data/DayCount.h"
#include "data/Schema.h"
#include "data/fDM.h"
#include "platform/Services.h"

namespace {
constexpr int Employees = 10000;

// Every folder the program asks for lives in one temporary folder; the program's own folder holds
// the database, so it is the data folder.
class BenchSystem : public platform::System {
public:
    explicit BenchSystem(const QString& root) : m_root(root) {
        for (const char* sub : {"documents", "shared", "tmp", "app"}) QDir(root).mkpath(sub);
    }
    QString userName() const override { return QStringLiteral("bench"); }
    QString specialFolder(int number) const override {
        if (number == platform::CSIDL_PERSONAL) return m_root + "/documents";
        if (number == platform::CSIDL_COMMON_DOCUMENTS) return m_root + "/shared";
        return {};
    }
    QString tempFolder() const override { return m_root + "/tmp"; }
    QString windowsFolder() const override { return m_root; }
    QString appFolder() const override { return m_root + "/app"; }

private:
    QString m_root;
};

// A board of `count` employees: two in three are in with an open interval; the others are out
// with a return slot, a return date, a time of leaving and a comment.
void MakeBoardDatabase(const QString& path, int count) {
    CreateDatabaseFile(path);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* employee = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO employees (employee_name,checked_in,time_back,date_back,time_left,comment)"
                       " VALUES (?,?,?,?,?,?)",
                       -1, &employee, nullptr);
    sqlite3_stmt* interval = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO time_audit (employee_id,time_in) VALUES (?,?)", -1, &interval, nullptr);
    const double today = DateToDays(QDate::currentDate());
    for (int i = 0; i < count; ++i) {
        const bool out = i % 3 == 2;
        const QByteArray name = QStringLiteral("Employee %1 Surname-%2").arg(i).arg(i % 97).toUtf8();
        sqlite3_bind_text(employee, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(employee, 2, out ? 0 : 1);
        sqlite3_bind_double(employee, 3, out ? TimeToDays(QTime(14, 0)) : 0.0);
        sqlite3_bind_double(employee, 4, out ? today + 1 : NoDateDays());
        sqlite3_bind_double(employee, 5, out ? TimeToDays(QTime(8, 30)) : 0.0);
        sqlite3_bind_text(employee, 6, out ? "Visiting a customer in the north office" : "", -1, SQLITE_STATIC);
        sqlite3_step(employee);
        sqlite3_reset(employee);
        if (!out) {
            sqlite3_bind_int64(interval, 1, sqlite3_last_insert_rowid(db));
            sqlite3_bind_double(interval, 2, today + 0.35);
            sqlite3_step(interval);
            sqlite3_reset(interval);
        }
    }
    sqlite3_finalize(employee);
    sqlite3_finalize(interval);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void BM_BoardPeakMemory10k(benchmark::State& state) {
    QTemporaryDir root;
    platform::setSystem(std::make_unique<BenchSystem>(root.path()));
    MakeBoardDatabase(root.path() + "/app/presenzo.mdb", Employees);
    {
        QFile shared(root.path() + "/app/Presenzo.ini");
        shared.open(QIODevice::WriteOnly);
        shared.write("[Scheduler]\r\nStartTime=08:00:00\r\nEndTime=18:00:00\r\nInterval=30\r\n");
    }
    double start = 0, peak = 0;
    int rows = 0;
    for (auto _ : state) {
        const bool reset = ResetPeak();
        start = StatusMegabytes("VmRSS");
        {
            TForm1 form;
            TDM dm(form.Config());
            form.setDataModule(&dm);
            form.resize(1280, 900);
            form.show();
            if (!dm.ConnectToDB()) state.SkipWithError(qPrintable(dm.ErrorDetail));
            rows = form.page().board->rowCount();
            form.repaint();
            QApplication::processEvents();
            peak = StatusMegabytes("VmHWM");
            state.counters["PeakWasReset"] = reset ? 1 : 0;
            form.setDataModule(nullptr);
        }
    }
    platform::setSystem(nullptr);
    if (rows != Employees) state.SkipWithError("the board did not show every employee");
    state.counters["Rows"] = rows;
    state.counters["StartRSS_MB"] = start;
    state.counters["PeakRSS_MB"] = peak;
    state.counters["PeakAboveStart_MB"] = peak - start;
}
BENCHMARK(BM_BoardPeakMemory10k)->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace
