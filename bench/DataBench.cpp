// The data store's two hot paths on a large database: the hours totals and the board read, each
// beside its floor (the same work done with the least machinery SQLite allows).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <QDate>
#include <QFile>
#include <QListWidget>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "data/DataFns.h"
#include "data/DayCount.h"
#include "data/QueryTableModel.h"
#include "data/Schema.h"
#include "data/fDM.h"
#include "datamanager/ui/fDataManager.h"
#include "settings/Config.h"
#include "util/Conversions.h"

namespace {

// Together 1,000,000 time_audit rows; 1,000 intervals over 400 days make 2.5 a day, laid out as 3
// then 2 by the day formula in Fill.
constexpr int Employees = 1000;
constexpr int IntervalsPerEmployee = 1000;
constexpr int DaysOfHistory = 400;

// The two names left out are those of the rows Fill adds at the very end.
const char* const BoardSql =
    "SELECT id,employee_name,checked_in,time_back,date_back,time_left,comment FROM employees WHERE "
    "employee_name<>'Administrator' AND employee_name<>'Manager'";

// SQLITE_ROW and SQLITE_DONE pass, so step results can be checked too; anything else ends the
// process, since a half-filled database would time nothing meaningful.
void Check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "bench set-up: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

// 1,000 employees, each with 1,000 intervals spread over the last 400 days up to today.
void Fill(const QString& path) {
    sqlite3* db = nullptr;
    Check(db, sqlite3_open(QFile::encodeName(path).constData(), &db));
    // Synchronous off and one transaction for the whole fill: a million inserts with no sync to
    // disk between them.
    Check(db, sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr));
    sqlite3_stmt* employee = nullptr;
    sqlite3_stmt* interval = nullptr;
    Check(db, sqlite3_prepare_v2(db,
                                 "INSERT INTO employees (employee_name, checked_in, time_back, date_back, time_left, "
                                 "comment) VALUES (?, ?, ?, ?, ?, ?)",
                                 -1, &employee, nullptr));
    Check(db,
          sqlite3_prepare_v2(db, "INSERT INTO time_audit (employee_id, login_id, time_in, time_out) VALUES (?,1,?,?)",
                             -1, &interval, nullptr));
    // A fixed seed, so every run builds the same hours and timings compare from run to run.
    QRandomGenerator random(20260311);
    const double today = DateToDays(QDate::currentDate());
    for (int e = 1; e <= Employees; ++e) {
        const QByteArray name = QStringLiteral("Employee %1").arg(e, 4, 10, QChar('0')).toUtf8();
        // Every third employee is out, 333 of 1,000: back at 0.625 of a day (15:00) tomorrow, left
        // at 0.5 (12:00), with a comment.
        const bool in = e % 3 != 0;
        sqlite3_bind_text(employee, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(employee, 2, in ? 1 : 0);
        sqlite3_bind_double(employee, 3, in ? 0.0 : 0.625);
        sqlite3_bind_double(employee, 4, in ? NoDateDays() : today + 1);
        sqlite3_bind_double(employee, 5, in ? 0.0 : 0.5);
        sqlite3_bind_text(employee, 6, in ? "" : "Client visit", -1, SQLITE_STATIC);
        Check(db, sqlite3_step(employee));
        sqlite3_reset(employee);
        for (int i = 0; i < IntervalsPerEmployee; ++i) {
            // Integer division spreads the intervals over the days: i = 0, 1, 2 fall on offset 0,
            // i = 3, 4 on offset 1, and i = 999 on offset 399, which is today; the first day is
            // 399 days back.
            const double day = today - DaysOfHistory + 1 + (i * DaysOfHistory) / IntervalsPerEmployee;
            // bounded(10) gives 0 to 9, so starts fall from 7:00 to 16:00 on the hour, and lengths
            // of 1 to 4 hours end by 20:00 the same day.
            const double start = day + (7 + random.bounded(10)) / 24.0;
            sqlite3_bind_int(interval, 1, e);
            sqlite3_bind_double(interval, 2, start);
            sqlite3_bind_double(interval, 3, start + (1 + random.bounded(4)) / 24.0);
            Check(db, sqlite3_step(interval));
            sqlite3_reset(interval);
        }
    }
    sqlite3_finalize(employee);
    sqlite3_finalize(interval);
    // The two named rows take column defaults and come after the filled ones; ANALYZE after the
    // commit gives the query planner statistics for the new tables.
    Check(db, sqlite3_exec(db,
                           "INSERT INTO employees (employee_name) VALUES ('Administrator'), ('Manager'); COMMIT; "
                           "ANALYZE",
                           nullptr, nullptr, nullptr));
    sqlite3_close(db);
}

// One database per run, in a temporary folder, with a data module connected to it.
struct BenchDatabase {
    QTemporaryDir folder;
    // folder is declared first, so it exists when this initializer asks it for the file name.
    QString path = folder.filePath("presenzo.mdb");
    TConfig config;
    // A pointer, because the data module can only be built once config is filled in the
    // constructor.
    std::unique_ptr<TDM> dm;

    BenchDatabase() {
        CreateDatabaseFile(path);
        Fill(path);
        config.DataPath = folder.path() + "/";
        // As the program does at start-up: dates in numbers.
        TConfig::SetShortDateFormat(TConfig::NumericDateFormat(QLocale().dateFormat(QLocale::ShortFormat)));
        config.ConnectionString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";Mode = ReadWrite";
        dm = std::make_unique<TDM>(config);
        // A failed connection ends the run with the data module's message, before any benchmark
        // times anything.
        if (!dm->ConnectToDB()) {
            std::fprintf(stderr, "bench set-up: %s\n", qPrintable(dm->ErrorMsg));
            std::abort();
        }
    }
};

// A function-local static: the first benchmark to call it builds and fills the database, outside
// its timing loop, and every later benchmark reuses it for the rest of the process.
BenchDatabase& Database() {
    static BenchDatabase database;
    return database;
}

void BM_HoursWorked(benchmark::State& state) {
    TDM& dm = *Database().dm;
    for (auto _ : state) benchmark::DoNotOptimize(GetHoursWorked(dm));
    // The row count cdsTempHours holds after the last pass.
    state.counters["employees"] = double(dm.cdsTempHours.rowCount());
}
BENCHMARK(BM_HoursWorked)->Unit(benchmark::kMillisecond);

// The same three totals per employee with one grouped statement per period, on a bare connection.
void BM_HoursWorkedFloor(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(Database().path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    Check(db, sqlite3_prepare_v2(db,
                                 "SELECT employee_id, SUM((time_out-time_in)*24) FROM time_audit WHERE time_in "
                                 "BETWEEN ?1 AND ?2 GROUP BY employee_id",
                                 -1, &statement, nullptr));
    const QDate today = QDate::currentDate();
    const QDate week = StartOfWeek(today);
    const QDate month = FirstOfMonth(today);
    // Each period as a pair of day numbers: today from d to d + 1, the week from its start to
    // seven days on, the month from its first day to the day after its last; with BETWEEN both
    // ends count.
    const double periods[3][2] = {{DateToDays(today), DateToDays(today) + 1},
                                  {DateToDays(week), DateToDays(week) + 7},
                                  {DateToDays(month), DateToDays(LastOfMonth(today.year(), today.month())) + 1}};
    // Indexed employee * 3 + period; slot 0 is unused, so 1,001 * 3 = 3,003 values, and the id
    // check in the loop keeps other ids out of range.
    std::vector<double> totals(size_t(Employees + 1) * 3);
    for (auto _ : state) {
        for (int p = 0; p < 3; ++p) {
            sqlite3_bind_double(statement, 1, periods[p][0]);
            sqlite3_bind_double(statement, 2, periods[p][1]);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                const int employee = sqlite3_column_int(statement, 0);
                if (employee > 0 && employee <= Employees)
                    totals[size_t(employee) * 3 + p] = sqlite3_column_double(statement, 1);
            }
            // Reset so the same statement takes the next period's bounds.
            sqlite3_reset(statement);
        }
        benchmark::DoNotOptimize(totals.data());
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
}
BENCHMARK(BM_HoursWorkedFloor)->Unit(benchmark::kMillisecond);

// The board's load: every column of every row, as the board reads them.
void BM_BoardQuery(benchmark::State& state) {
    TDM& dm = *Database().dm;
    // The data module's shared query, given its text again each pass as the board gives it.
    TQuery& q = dm.qry1;
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        q.SetSQL(BoardSql);
        for (q.Open(); !q.Eof(); q.Next()) {
            benchmark::DoNotOptimize(q.AsString(0));
            benchmark::DoNotOptimize(q.AsString(1));
            benchmark::DoNotOptimize(q.AsInteger(2));
            benchmark::DoNotOptimize(q.AsFloat(3));
            benchmark::DoNotOptimize(q.AsFloat(4));
            benchmark::DoNotOptimize(q.AsFloat(5));
            benchmark::DoNotOptimize(q.AsString(6));
            ++rows;
        }
        q.Close();
    }
    // Rows of the last pass, for comparison with the floor's counter.
    state.counters["rows"] = rows;
}
BENCHMARK(BM_BoardQuery)->Unit(benchmark::kMicrosecond);

// The same rows through a bare sqlite3 statement, prepared each time as the board's is; texts are
// taken as SQLite holds them, without making Qt strings.
void BM_BoardQueryFloor(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(Database().path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, BoardSql, -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 0));
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 1));
            benchmark::DoNotOptimize(sqlite3_column_int(statement, 2));
            benchmark::DoNotOptimize(sqlite3_column_double(statement, 3));
            benchmark::DoNotOptimize(sqlite3_column_double(statement, 4));
            benchmark::DoNotOptimize(sqlite3_column_double(statement, 5));
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 6));
            ++rows;
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_BoardQueryFloor)->Unit(benchmark::kMicrosecond);

// One screen of the grid, as ReadFirstScreen and the floors' LIMIT 50 take it.
constexpr int ScreenRows = 50;

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so this gives megabytes; it is the peak of the whole
    // process so far, so an earlier benchmark's peak can show in a later one.
    return double(usage.ru_maxrss) / 1024.0;
}

// Opening the grid's model on 1,000,000 time-audit rows and reading its first screen as a view
// would (the texts of every cell of 50 rows).
void BM_OpenTimeAuditModel(benchmark::State& state) {
    TDM& dm = *Database().dm;
    int rows = 0;
    for (auto _ : state) {
        // A new model each pass, so opening the table is timed every time, not only reading it.
        QueryTableModel model(dm.Store());
        model.SetTable(QStringLiteral("time_audit"));
        const int columns = model.columnCount();
        for (int r = 0; r < ScreenRows; ++r)
            for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(model.data(model.index(r, c)));
        // Whatever rowCount reports once the first screen has been read.
        rows = model.rowCount();
    }
    state.counters["rows_read"] = rows;
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_OpenTimeAuditModel)->Unit(benchmark::kMicrosecond);

// The same 50 rows through a bare statement, prepared each time.
void BM_OpenTimeAuditModelFloor(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(Database().path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        // The same 50 rows as the screen; every column is read as a double whatever its type.
        sqlite3_prepare_v2(db, "SELECT * FROM time_audit LIMIT 50", -1, &statement, nullptr);
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW)
            for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(sqlite3_column_double(statement, c));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_OpenTimeAuditModelFloor)->Unit(benchmark::kMicrosecond);

// The data manager on 1,000,000 time-audit rows, opened once and shown offscreen as the program
// shows it.
TfrmDataManager& DataManagerWindow() {
    // Built once on first use and never deleted; the two settings are set before the window is
    // constructed, and show() lays it out offscreen as the program would.
    static TfrmDataManager* window = [] {
        BenchDatabase& database = Database();
        database.config.LastTable = 3;
        database.config.DMDetailView = true;
        auto* made = new TfrmDataManager(database.config, *database.dm);
        made->show();
        return made;
    }();
    return *window;
}

// The texts of the first screen of the grid, as the grid asks for them when it paints.
void ReadFirstScreen(QueryTableModel& model) {
    const int columns = model.columnCount();
    // Also bounded by rowCount, so a table shorter than a screen is not read past its end.
    for (int r = 0; r < ScreenRows && r < model.rowCount(); ++r)
        for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(model.data(model.index(r, c)));
}

// Clicking the "Time Audit" entry: the grid's columns, look-ups and first block, then its first screen.
void BM_DataManagerOpenTimeAudit(benchmark::State& state) {
    TfrmDataManager& window = DataManagerWindow();
    for (auto _ : state) {
        // Each pass opens the current entry again, so every iteration pays the full open before
        // reading the screen.
        window.OpenCurrentEntry();
        ReadFirstScreen(window.DataSet());
    }
    state.counters["rows_read"] = window.DataSet().rowCount();
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_DataManagerOpenTimeAudit)->Unit(benchmark::kMicrosecond);

// Its floor is the model floor: the same 50 rows through a bare statement.
void BM_DataManagerOpenTimeAuditFloor(benchmark::State& state) { BM_OpenTimeAuditModelFloor(state); }
BENCHMARK(BM_DataManagerOpenTimeAuditFloor)->Unit(benchmark::kMicrosecond);

// A click on the title of time_in (each click flips the direction) and the first screen again.
void BM_DataManagerSortTimeAudit(benchmark::State& state) {
    TfrmDataManager& window = DataManagerWindow();
    // Opened once, outside the loop, so only the clicks and the screen reads are timed.
    window.OpenCurrentEntry();
    const int timeIn = window.DataSet().ColumnIndex(QStringLiteral("time_in"));
    for (auto _ : state) {
        // Each click flips the order, so passes alternate ascending and descending; the floor's
        // ascending flag mirrors that.
        window.DBGrid1TitleClick(timeIn);
        ReadFirstScreen(window.DataSet());
    }
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_DataManagerSortTimeAudit)->Unit(benchmark::kMillisecond);

// The same first screen sorted, through a bare statement prepared each time.
void BM_DataManagerSortTimeAuditFloor(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(Database().path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Starts ascending and flips after each pass, as the window's clicks do.
    bool ascending = true;
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db,
                           ascending ? "SELECT * FROM time_audit ORDER BY time_in LIMIT 50"
                                     : "SELECT * FROM time_audit ORDER BY time_in DESC LIMIT 50",
                           -1, &statement, nullptr);
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW)
            for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(sqlite3_column_double(statement, c));
        sqlite3_finalize(statement);
        ascending = !ascending;
    }
    sqlite3_close(db);
}
BENCHMARK(BM_DataManagerSortTimeAuditFloor)->Unit(benchmark::kMillisecond);

}  // namespace
