#include <benchmark/benchmark.h>
#include <time.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "EmployeesDatabase.h"
#include "board/BoardModel.h"
#include "board/ChangeWatcher.h"
#include "board/ui/BoardPage.h"
#include "data/fDM.h"
#include "settings/Config.h"

// How quickly a change made by another workstation reaches this workstation's board, and what the
// watching costs while nothing changes. Both run the real board page on a database file of their
// own; the other workstation is a second process.
namespace {
constexpr int Employees = 200;

// A database of employees who are all out, so the board shows the comments the other workstation
// writes.
struct SharedDatabase : EmployeesDatabase {
    SharedDatabase() : EmployeesDatabase(Employees) {}
};

// This workstation: settings, data module and the board page, loaded and watching.
struct Workstation {
    TConfig config;
    TDM dm{config};
    BoardPage page{config};
    explicit Workstation(const SharedDatabase& database) {
        config.UseDataPath(database.folder.path());
        config.AutoRefresh = false;
        config.AutoExport = false;
        if (!dm.Connect()) return;
        page.setDataModule(&dm);
        page.RefreshControls();
    }
    bool ready() { return dm.IsOpen() && page.board->rowCount() == Employees && page.watcher->isActive(); }
};

// Runs the event loop for about `ms` milliseconds.
void idle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BM_ChangeSeenElsewhere(benchmark::State& state) {
    SharedDatabase database;
    Workstation here(database);
    if (!here.ready()) return state.SkipWithError("the board could not load the benchmark database");
    QProcess other;
    other.start(BENCH_WRITER_PATH, {database.path});
    if (!other.waitForStarted(10000)) return state.SkipWithError("the second workstation did not start");

    const int row = 0;
    const qint64 id = here.page.board->row(row).RecordId;
    std::vector<double> seenAfterMs;
    int change = 0;
    for (auto _ : state) {
        // Changes come at any moment, not in step with this workstation's timer.
        idle(QRandomGenerator::global()->bounded(ChangeWatcher::DefaultIntervalMs));
        const QString comment = QStringLiteral("change %1").arg(++change);
        QEventLoop loop;
        const auto shown = QObject::connect(here.page.board, &QAbstractItemModel::dataChanged, &loop, [&] {
            if (here.page.board->row(row).Comment == comment) loop.quit();
        });
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        other.write(QStringLiteral("%1 %2\n").arg(id).arg(comment).toUtf8());
        loop.exec();
        const double elapsedMs = clock.nsecsElapsed() / 1e6;
        QObject::disconnect(shown);
        if (here.page.board->row(row).Comment != comment) return state.SkipWithError("the change never showed");
        state.SetIterationTime(elapsedMs / 1000.0);
        seenAfterMs.push_back(elapsedMs);
        other.waitForReadyRead(1000);
        other.readAll();
    }
    other.closeWriteChannel();
    other.waitForFinished(5000);

    std::sort(seenAfterMs.begin(), seenAfterMs.end());
    const auto at = [&](double q) { return seenAfterMs[size_t(q * double(seenAfterMs.size() - 1))]; };
    state.counters["median_ms"] = at(0.5);
    state.counters["p90_ms"] = at(0.9);
    state.counters["max_ms"] = seenAfterMs.back();
    state.counters["poll_ms"] = ChangeWatcher::DefaultIntervalMs;
}
BENCHMARK(BM_ChangeSeenElsewhere)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// One look at the file's change counter, as the board's timer makes it.
void BM_DataVersionLook(benchmark::State& state) {
    SharedDatabase database;
    TConfig config;
    config.UseDataPath(database.folder.path());
    TDM dm(config);
    if (!dm.Connect()) return state.SkipWithError("could not open the benchmark database");
    for (auto _ : state) benchmark::DoNotOptimize(dm.Store().DataVersion());
    state.counters["looks_per_s"] = 1000.0 / ChangeWatcher::DefaultIntervalMs;
}
BENCHMARK(BM_DataVersionLook)->Unit(benchmark::kMicrosecond);

// The whole process idling with the board watching a file nobody changes: its CPU time over the
// wall time, as a share of one core.
void BM_IdleWatchCost(benchmark::State& state) {
    SharedDatabase database;
    Workstation here(database);
    if (!here.ready()) return state.SkipWithError("the board could not load the benchmark database");
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = processCpuSeconds();
        idle(int(state.range(0)));
        cpu += processCpuSeconds() - cpuBefore;
        wall += clock.nsecsElapsed() / 1e9;
    }
    state.counters["cpu_pct_of_one_core"] = 100.0 * cpu / wall;
    state.counters["looks_per_s"] = 1000.0 / here.page.watcher->interval();
}
BENCHMARK(BM_IdleWatchCost)->Arg(3000)->Iterations(3)->Unit(benchmark::kMillisecond);
}  // namespace
