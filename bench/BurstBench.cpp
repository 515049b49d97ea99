#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <memory>
#include <vector>

#include "EmployeesDatabase.h"

// The office at nine: N workstations on one database, each ticks its employee In at the same
// instant. Each is a process of its own (presenzo_bench_ticker) that saves as the board does and
// waits as long as a save at the window waits. Reported: how many saves were refused after the
// wait, how long the whole burst took, the slowest single save and the CPU time all of them used.
namespace {
double childrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_BurstOfTicks(benchmark::State& state) {
    const int workstations = int(state.range(0));
    // Another build of the workstation may be compared through PRESENZO_BENCH_TICKER.
    const QString tickerPath = qEnvironmentVariable("PRESENZO_BENCH_TICKER", QStringLiteral(BENCH_TICKER_PATH));
    double refused = 0, saved = 0, burstMs = 0, slowestMs = 0, cpuSeconds = 0;
    for (auto _ : state) {
        EmployeesDatabase database(workstations);
        std::vector<std::unique_ptr<QProcess>> offices;
        for (int i = 1; i <= workstations; ++i) {
            auto office = std::make_unique<QProcess>();
            office->start(tickerPath, {database.path, QString::number(i)});
            offices.push_back(std::move(office));
        }
        for (auto& office : offices) {
            while (!office->canReadLine())
                if (!office->waitForReadyRead(60000)) return state.SkipWithError("a workstation did not start");
            office->readLine();
        }
        const double cpuBefore = childrenCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        for (auto& office : offices) {
            office->write("go\n");
            office->waitForBytesWritten(1000);
        }
        for (auto& office : offices) {
            if (!office->waitForFinished(120000)) return state.SkipWithError("a workstation did not finish");
            const QByteArray answer = office->readAllStandardOutput().trimmed();
            if (office->exitCode() != 0) return state.SkipWithError(office->readAllStandardError().constData());
            const QList<QByteArray> parts = answer.split(' ');
            (parts.value(0) == "refused" ? refused : saved) += 1;
            slowestMs = std::max(slowestMs, parts.value(1).toDouble());
        }
        burstMs = double(clock.elapsed());
        cpuSeconds = childrenCpuSeconds() - cpuBefore;
        state.SetIterationTime(burstMs / 1000.0);
    }
    state.counters["refused"] = refused;
    state.counters["saved"] = saved;
    state.counters["burst_ms"] = burstMs;
    state.counters["slowest_ms"] = slowestMs;
    state.counters["cpu_s"] = cpuSeconds;
}
}  // namespace

BENCHMARK(BM_BurstOfTicks)->Arg(100)->Arg(250)->Arg(300)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
