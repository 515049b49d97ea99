/*
 * Runs every registered benchmark inside one QApplication, so the benchmarks that build widgets
 * have an application object to live in.
 */
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardPaths>

// Offscreen, with Qt's test paths, as the tests run.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    // Built before Initialize: it takes Qt's own options out of argc and argv, so only the
    // benchmark's options are left, and the rest are reported as unrecognised.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
