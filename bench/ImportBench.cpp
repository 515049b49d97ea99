// The import wizard's import path on 100,000 time-audit lines beside the least SQLite allows: the
// same lines split and inserted with one prepared statement in one transaction.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

#include "data/DayCount.h"
#include "data/FieldText.h"
#include "data/Schema.h"
#include "data/fDM.h"
#include "datamanager/CsvImport.h"
#include "settings/Config.h"
#include "util/TextFiles.h"

namespace {

// A database of its own and a file of lines as the CSV export writes them.
struct ImportSetup {
    // The members are constructed in declaration order, so folder exists before path and csv are
    // built from it.
    QTemporaryDir folder;
    QString path = folder.filePath("presenzo.mdb");
    QString csv = folder.filePath("time_audit.csv");
    TConfig config;
    std::unique_ptr<TDM> dm;
    int lines = 0;

    // Rebuilds only when the line count changes, so benchmarks asking for the same count share one
    // CSV file.
    void Make(int count) {
        if (lines == count) return;
        // The date format, database and connection are set up only on the first call; later calls
        // only rewrite the CSV.
        if (!dm) {
            // As the program does at start-up: dates in numbers.
            TConfig::SetShortDateFormat(TConfig::NumericDateFormat(QLocale().dateFormat(QLocale::ShortFormat)));
            CreateDatabaseFile(path);
            config.DataPath = folder.path() + "/";
            config.ConnectionString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";";
            dm = std::make_unique<TDM>(config);
            if (!dm->ConnectToDB()) std::abort();
        }
        const FieldFormat format;
        QStringList text;
        const double start = DateToDays(QDate(2025, 1, 1));
        for (int i = 0; i < count; ++i) {
            // Fifty lines per day, with clock-in hours cycling from 7:00 to 16:00. For example, i
            // = 123 gives day 2 at (7 + 3) / 24, which is 10:00, and its time_out is six hours
            // later.
            const double in = start + i / 50 + (7 + i % 10) / 24.0;
            text << QStringLiteral("\"%1\",\"%2\",\"\",\"1\",\"%3\",\"%4\"")
                        .arg(i + 1)
                        .arg(i % 1000 + 1)
                        .arg(format.Text(in, ColumnKind::DateTime), format.Text(in + 0.25, ColumnKind::DateTime));
        }
        WriteTextLines(csv, text, TextEncoding::Local8Bit);
        lines = count;
    }
};

ImportSetup& Setup() {
    static ImportSetup setup;
    return setup;
}

// Runs between timed sections, so every import starts on an empty time_audit table and inserts the
// same rows.
void Empty(TDM& dm) { dm.ExecuteQuery(QStringLiteral("DELETE FROM time_audit")); }

void BM_ImportCsv(benchmark::State& state) {
    ImportSetup& setup = Setup();
    setup.Make(int(state.range(0)));
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Empty(*setup.dm);
        state.ResumeTiming();
        // The count the import returns is kept only from the last iteration and reported as the
        // rows counter.
        added = ImportCSVFileIntoTable(setup.dm->Store(), setup.csv, QStringLiteral("time_audit"));
    }
    state.counters["rows"] = added;
}
BENCHMARK(BM_ImportCsv)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Splits a line of quoted fields (no inner quotes in these lines).
int SplitFields(const char* line, const char* fields[], int lengths[], int max) {
    // A quoted field runs to the next quote, and a bare field runs to the next comma or the end of
    // the text. For example, "1","2","" gives three fields of lengths 1, 1 and 0.
    int count = 0;
    for (const char* p = line; *p && count < max;) {
        if (*p == '"') {
            const char* end = std::strchr(p + 1, '"');
            fields[count] = p + 1;
            lengths[count++] = int(end - p - 1);
            p = end + 1;
        } else {
            const char* end = std::strchr(p, ',');
            fields[count] = p;
            lengths[count++] = int((end ? end : p + std::strlen(p)) - p);
            p = end ? end : p + std::strlen(p);
        }
        if (*p == ',') ++p;
    }
    return count;
}

void BM_ImportCsvFloor(benchmark::State& state) {
    ImportSetup& setup = Setup();
    setup.Make(int(state.range(0)));
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(setup.path).constData(), &db);
    QFile file(setup.csv);
    file.open(QIODevice::ReadOnly);
    // The last piece after the final newline is empty and is skipped below.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (auto _ : state) {
        state.PauseTiming();
        Empty(*setup.dm);
        state.ResumeTiming();
        // IMMEDIATE takes the write lock at the start, so no insert waits on a lock upgrade.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO time_audit (employee_id, resource_id, login_id, time_in, time_out) "
                           "VALUES (?,?,?,?,?)",
                           -1, &insert, nullptr);
        for (QByteArray line : lines) {
            // Trimming drops a trailing carriage return or spaces, so they never end up in the
            // last field.
            line = line.trimmed();
            if (line.isEmpty()) continue;
            const char* fields[6];
            int lengths[6];
            if (SplitFields(line.constData(), fields, lengths, 6) < 6) continue;
            // Field 0, the line's own number, is not bound. Fields 1 to 5 fill the five
            // placeholders. SQLITE_STATIC is enough because line outlives sqlite3_step.
            for (int f = 1; f < 6; ++f) sqlite3_bind_text(insert, f, fields[f], lengths[f], SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_ImportCsvFloor)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
