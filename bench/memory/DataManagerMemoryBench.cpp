// BM_DataManagerPeakMemory1M: the data manager showing the Time Audit entry on 1,000,000 rows, and
// the peak memory (resident set) the process needed for it. Counters as in BM_BoardPeakMemory10k:
// PeakRSS_MB while the window was made, opened on the table and painted; then
// PeakAfterScroll_MB after paging down through the first 20,000 rows as a user scrolling would,
// with RowsHeld, the rows the grid's model then holds.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include "PeakMemory.h"
#include "data/DayCount.h"
#include "data/QueryTableModel.h"
#include "data/Schema.h"
#include "data/fDM.h"
#include "datamanager/ui/DataGrid.h"
#include "datamanager/ui/fDataManager.h"
#include "settings/Config.h"

namespace {
constexpr int Rows = 1000000;
constexpr int ScrolledRows = 20000;

void MakeTimeAuditDatabase(const QString& path) {
    CreateDatabaseFile(path);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    // Turning synchronous off spares the disk syncs while building a million rows; the data is
    // throwaway.
    sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
    // The recursive CTE counts 1 to 1000, so there are 1000 employees with ids matching the i %
    // 1000 + 1 used below.
    sqlite3_exec(db,
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000) "
                 "INSERT INTO employees (employee_name, checked_in) SELECT 'Employee ' || i, 0 FROM n",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* interval = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO time_audit (employee_id, login_id, time_in, time_out) VALUES (?,1,?,?)", -1,
                       &interval, nullptr);
    const double first = DateToDays(QDate(2024, 1, 1));
    for (int i = 0; i < Rows; ++i) {
        // A thousand rows per day, with hours cycling from 7:00 to 16:00. For example, i = 1234
        // gives day 1 at (7 + 4) / 24, which is 11:00, and time_out adds 0.3 of a day.
        const double in = first + i / 1000 + (7 + i % 10) / 24.0;
        sqlite3_bind_int(interval, 1, i % 1000 + 1);
        sqlite3_bind_double(interval, 2, in);
        sqlite3_bind_double(interval, 3, in + 0.3);
        sqlite3_step(interval);
        sqlite3_reset(interval);
    }
    sqlite3_finalize(interval);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void BM_DataManagerPeakMemory1M(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath("presenzo.mdb");
    MakeTimeAuditDatabase(path);
    TConfig config;
    config.DataPath = folder.path() + "/";
    config.ConnectionString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";Mode = ReadWrite";
    config.LastTable = 3;
    double start = 0, peak = 0, scrolled = 0;
    int shown = 0, held = 0;
    for (auto _ : state) {
        // The peak is reset before the starting size is read, so VmHWM below covers only this
        // window's work.
        const bool reset = ResetPeak();
        start = StatusMegabytes("VmRSS");
        // dm is declared before window, so window is destroyed first, while the data module it was
        // given still exists.
        TDM dm(config);
        if (!dm.ConnectToDB()) state.SkipWithError(qPrintable(dm.ErrorDetail));
        TfrmDataManager window(config, dm);
        window.show();
        window.repaint();
        QApplication::processEvents();
        // The rows the model holds right after opening, before any scrolling.
        shown = window.DataSet().rowCount();
        peak = StatusMegabytes("VmHWM");
        QScrollBar* bar = window.DBGrid1->verticalScrollBar();
        // Each jump to the bottom of the scroll bar lets the grid's model read further rows, as
        // paging down would, until at least ScrolledRows are held.
        while (window.DataSet().rowCount() < ScrolledRows) {
            bar->setValue(bar->maximum());
            QApplication::processEvents();
        }
        held = window.DataSet().rowCount();
        scrolled = StatusMegabytes("VmHWM");
        state.counters["PeakWasReset"] = reset ? 1 : 0;
    }
    // A lazy grid holds some rows but fewer than the whole table; zero or all of them fails the
    // run.
    if (shown <= 0 || shown >= Rows) state.SkipWithError("the grid did not open the table lazily");
    state.counters["FirstRowsRead"] = shown;
    state.counters["StartRSS_MB"] = start;
    state.counters["PeakRSS_MB"] = peak;
    state.counters["PeakAboveStart_MB"] = peak - start;
    state.counters["RowsHeld"] = held;
    state.counters["PeakAfterScroll_MB"] = scrolled;
}
BENCHMARK(BM_DataManagerPeakMemory1M)->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace
