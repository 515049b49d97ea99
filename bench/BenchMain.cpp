#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardPaths>

#include "platform/MemoryTrim.h"

// The program's own start-up settings that change how fast it runs.
int main(int argc, char** argv) {
    platform::keepLargeBlocksForReuse();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
