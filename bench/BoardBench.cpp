/*
 * Times loading the employee board through the program's data module and BoardModel, beside a
 * floor that reads the same rows with one bare SQLite statement. databaseOf builds each test
 * database once per employee count and keeps it for the whole run. Both benchmarks at 1,000 or
 * 10,000 rows therefore read the same file, and building it stays out of the timing. The floor
 * opens the file read-only and copies its texts out as Qt strings, as a load would.
 */
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QTemporaryDir>
#include <map>
#include <memory>

#include "board/BoardModel.h"
#include "board/BoardStore.h"
#include "data/DayCount.h"
#include "data/Schema.h"
#include "data/fDM.h"
#include "settings/Config.h"

namespace {
// Its column order fixes the indexes the floor reads: 0 id, 1 name, 2 checked_in, 3 to 5 the three
// day numbers, 6 comment.
const char* const BoardStatement =
    "SELECT id,employee_name,checked_in,time_back,date_back,time_left,comment FROM employees"
    " WHERE employee_name<>'Administrator' AND employee_name<>'Manager'";

// A database of `employees` board rows, half of them out with a return slot, a time and a comment.
struct BoardDatabase {
    // Declared before path, so it already exists when the constructor's initializer asks it for
    // the file name; the folder and its file go when the object is destroyed.
    QTemporaryDir folder;
    QString path;

    explicit BoardDatabase(int employees) : path(folder.filePath("presenzo.mdb")) {
        CreateDatabaseFile(path);
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        // One transaction around every insert, committed once after the loop, so 10,000 rows cost
        // one commit rather than one each.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO employees (employee_name,checked_in,time_back,date_back,time_left,comment)"
                           " VALUES (?,?,?,?,?,?)",
                           -1, &insert, nullptr);
        for (int i = 0; i < employees; ++i) {
            // Odd indexes are out: of 1,000 employees, 500 have a return time of 14:00, a left
            // time of 8:30 and a comment; the others are in, with zero times and the no-date
            // value.
            const bool out = i % 2 == 1;
            const QByteArray name = QStringLiteral("Employee %1 Surname").arg(i).toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the name, which dies at the end of the pass; the
            // literal comments can stay SQLITE_STATIC.
            sqlite3_bind_text(insert, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 2, out ? 0 : 1);
            sqlite3_bind_double(insert, 3, out ? TimeToDays(QTime(14, 0)) : 0.0);
            sqlite3_bind_double(insert, 4, out ? DateToDays(QDate(2026, 3, 12)) : NoDateDays());
            sqlite3_bind_double(insert, 5, out ? TimeToDays(QTime(8, 30)) : 0.0);
            sqlite3_bind_text(insert, 6, out ? "Visiting a customer" : "", -1, SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

// operator[] inserts an empty pointer for a new count, which is then filled once; later calls for
// the same count return the same database.
BoardDatabase& databaseOf(int employees) {
    static std::map<int, std::unique_ptr<BoardDatabase>> made;
    auto& slot = made[employees];
    if (!slot) slot = std::make_unique<BoardDatabase>(employees);
    return *slot;
}

void BM_LoadBoard(benchmark::State& state) {
    BoardDatabase& database = databaseOf(int(state.range(0)));
    TConfig config;
    config.UseDataPath(database.folder.path());
    TDM dm(config);
    if (!dm.Connect()) state.SkipWithError("could not open the benchmark database");
    BoardModel model(config);
    const SlotLayout layout(QTime(8, 0), QTime(17, 0), 30);
    model.setLayout(layout, true);
    for (auto _ : state) {
        model.setRows(LoadBoardRows(dm, BoardKind::Employees, layout, model.rowCount()));
        benchmark::DoNotOptimize(model.rowCount());
    }
    // Items are board rows: 50 iterations at 10,000 employees report 500,000 rows.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadBoard)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same rows through a bare statement: every column read, the texts copied out.
void BM_LoadBoardFloor(benchmark::State& state) {
    BoardDatabase& database = databaseOf(int(state.range(0)));
    sqlite3* db = nullptr;
    sqlite3_open_v2(database.path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, BoardStatement, -1, &statement, nullptr);
        qint64 sum = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            sum += sqlite3_column_int64(statement, 0) + sqlite3_column_int(statement, 2);
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
            const double values = sqlite3_column_double(statement, 3) + sqlite3_column_double(statement, 4) +
                                  sqlite3_column_double(statement, 5);
            const QString comment = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 6)));
            benchmark::DoNotOptimize(values);
            sum += name.size() + comment.size();
        }
        sqlite3_finalize(statement);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadBoardFloor)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
}  // namespace
