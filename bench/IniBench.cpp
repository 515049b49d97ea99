#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "settings/IniFile.h"

namespace {
constexpr int SectionCount = 20;
constexpr int KeysPerSection = 100;

QString sectionName(int section) { return QStringLiteral("Section%1").arg(section); }
QString keyName(int key) { return QStringLiteral("Key%1").arg(key); }

// A settings file of 2,000 keys, the size of a large language file.
QString makeLargeIniFile(const QTemporaryDir& dir) {
    const QString fileName = dir.filePath(QStringLiteral("Large.ini"));
    IniFile ini(fileName);
    for (int section = 0; section < SectionCount; ++section)
        for (int key = 0; key < KeysPerSection; ++key)
            ini.writeString(sectionName(section), keyName(key), QStringLiteral("Caption text number %1").arg(key));
    ini.updateFile();
    return fileName;
}
}  // namespace

// Opening the file and reading every key once, as a form translation does.
static void BM_IniRead(benchmark::State& state) {
    QTemporaryDir dir;
    const QString fileName = makeLargeIniFile(dir);
    for (auto _ : state) {
        const IniFile ini(fileName);
        qsizetype total = 0;
        for (int section = 0; section < SectionCount; ++section)
            for (int key = 0; key < KeysPerSection; ++key)
                total += ini.readString(sectionName(section), keyName(key), QString()).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * SectionCount * KeysPerSection);
}
BENCHMARK(BM_IniRead)->Unit(benchmark::kMillisecond);

// Opening the file, changing one key and writing the whole file back, as every save does.
static void BM_IniWrite(benchmark::State& state) {
    QTemporaryDir dir;
    const QString fileName = makeLargeIniFile(dir);
    int round = 0;
    for (auto _ : state) {
        IniFile ini(fileName);
        ini.writeInteger(sectionName(SectionCount / 2), keyName(KeysPerSection / 2), ++round);
        ini.updateFile();
    }
}
BENCHMARK(BM_IniWrite)->Unit(benchmark::kMillisecond);
