// A backup of an 8 MB database alone, and while four other workstations (real processes) write
// without a pause: the copy is taken in one read transaction, so the writers wait for it instead
// of making it start again, and the two times stay close.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "data/Backup.h"
#include "data/Schema.h"

namespace {

void CheckRc(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "bench set-up: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

// 2,000 messages of 4,000 characters and four employees for the writers.
void FillForBackup(const QString& path) {
    sqlite3* db = nullptr;
    CheckRc(db, sqlite3_open(QFile::encodeName(path).constData(), &db));
    CheckRc(db, sqlite3_exec(db,
                             "BEGIN;"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000) "
                             "INSERT INTO messages (message) SELECT printf('%.4000c', 'a') FROM n;"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<4) "
                             "INSERT INTO employees (employee_name, comment) SELECT 'Writer ' || i, '' FROM n;"
                             "COMMIT",
                             nullptr, nullptr, nullptr));
    sqlite3_close(db);
}

void BM_BackupWhileOthersWrite(benchmark::State& state) {
    const int writerCount = int(state.range(0));
    QTemporaryDir folder;
    const QString database = folder.filePath("presenzo.mdb");
    CreateDatabaseFile(database);
    FillForBackup(database);
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int i = 1; i <= writerCount; ++i) {
        writers.push_back(std::make_unique<QProcess>());
        writers.back()->start(BENCH_WRITER_PATH, {database, "--without-pause", QString::number(i)});
        if (!writers.back()->waitForReadyRead(10000)) state.SkipWithError("a writer did not start");
    }
    const QDateTime start(QDate(2026, 3, 11), QTime(9, 0));
    int taken = 0;
    for (auto _ : state) {
        const QString file = BackupDatabase(database, folder.filePath("Backup"), start.addSecs(taken++), false);
        state.PauseTiming();
        QFile::remove(file);
        state.ResumeTiming();
    }
    for (const auto& writer : writers) {
        writer->kill();
        writer->waitForFinished();
    }
}
BENCHMARK(BM_BackupWhileOthersWrite)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
