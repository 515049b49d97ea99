#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFontInfo>
#include <QPdfWriter>
#include <QPageSize>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>

#include "memory/PeakMemory.h"
#include "data/DayCount.h"
#include "data/Schema.h"
#include "data/fDM.h"
#include "reportengine/Exporters.h"
#include "reportengine/PagePainter.h"
#include "reports/ReportBinding.h"
#include "settings/Config.h"
#include "util/Process.h"

namespace {

constexpr int Employees = 50;
constexpr int IntervalsPerDay = 2;  // morning and afternoon

void Check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "bench set-up: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

// Fifty employees with a morning and an afternoon interval on each working day, going back far
// enough for Intervals rows in all.
void Fill(const QString& path, int Intervals) {
    sqlite3* db = nullptr;
    Check(db, sqlite3_open(path.toUtf8().constData(), &db));
    Check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
    sqlite3_stmt* employee = nullptr;
    sqlite3_stmt* interval = nullptr;
    Check(db, sqlite3_prepare_v2(db, "INSERT INTO employees (employee_name, checked_in) VALUES (?, 0)", -1, &employee,
                                 nullptr));
    Check(db, sqlite3_prepare_v2(db, "INSERT INTO time_audit (employee_id, time_in, time_out) VALUES (?, ?, ?)", -1,
                                 &interval, nullptr));
    for (int e = 1; e <= Employees; ++e) {
        const QByteArray name = QStringLiteral("Employee %1").arg(e, 3, 10, QLatin1Char('0')).toUtf8();
        sqlite3_bind_text(employee, 1, name.constData(), -1, SQLITE_TRANSIENT);
        Check(db, sqlite3_step(employee));
        sqlite3_reset(employee);
    }
    const QDate last(2026, 3, 10);
    int written = 0;
    for (QDate day = last; written < Intervals; day = day.addDays(-1)) {
        if (day.dayOfWeek() > 5) continue;
        const double start = DateToDays(day);
        for (int e = 1; e <= Employees && written < Intervals; ++e) {
            for (int i = 0; i < IntervalsPerDay && written < Intervals; ++i, ++written) {
                const double in = start + (i == 0 ? 8.0 + (e % 7) * 0.1 : 13.0) / 24.0;
                sqlite3_bind_int(interval, 1, e);
                sqlite3_bind_double(interval, 2, in);
                sqlite3_bind_double(interval, 3, in + (4.0 + (e % 5) * 0.25) / 24.0);
                Check(db, sqlite3_step(interval));
                sqlite3_reset(interval);
            }
        }
    }
    sqlite3_finalize(employee);
    sqlite3_finalize(interval);
    Check(db, sqlite3_exec(db, "COMMIT; ANALYZE", nullptr, nullptr, nullptr));
    sqlite3_close(db);
}

struct ReportDatabase {
    QTemporaryDir folder;
    QString path = folder.filePath("presenzo.mdb");
    TConfig config;
    std::unique_ptr<TDM> dm;

    explicit ReportDatabase(int Intervals) {
        CreateDatabaseFile(path);
        Fill(path, Intervals);
        config.DataPath = folder.path() + "/";
        config.ConnectionString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";Mode = ReadWrite";
        dm = std::make_unique<TDM>(config);
        if (!dm->ConnectToDB()) {
            std::fprintf(stderr, "bench set-up: %s\n", qPrintable(dm->ErrorMsg));
            std::abort();
        }
    }
};

std::map<int, std::unique_ptr<ReportDatabase>>& Databases() {
    static std::map<int, std::unique_ptr<ReportDatabase>> databases;
    return databases;
}

ReportDatabase& DatabaseWith(int Intervals) {
    auto& databases = Databases();
    // Their connections must close while the application, which keeps the connection list, lives.
    if (databases.empty()) qAddPostRoutine([] { Databases().clear(); });
    auto& database = databases[Intervals];
    if (!database) database = std::make_unique<ReportDatabase>(Intervals);
    return *database;
}

QString TimeAuditTemplate() { return QStringLiteral(PRESENZO_SOURCE_DIR "/resources/data/Reports/Time Audit.fr3"); }

// The database of N intervals, with dates and numbers written as in the United Kingdom.
ReportDatabase& TimeAuditDatabase(int Intervals) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    return DatabaseWith(Intervals);
}

// The shipped time audit over N intervals, as the reports window runs it: the filter for the
// whole period, the query through the store, grouping by employee and day, and the PDF.
void BM_RunTimeAuditReport(benchmark::State& state) {
    ReportDatabase& database = TimeAuditDatabase(int(state.range(0)));
    const QString file = TimeAuditTemplate();
    const QString pdf = database.folder.filePath("Time Audit.pdf");
    TReportBinding binding(*database.dm);
    size_t pages = 0;
    double preparing = 0, writing = 0;
    QElapsedTimer clock;
    const auto run = [&] {
        clock.start();
        const QString filter = binding.BuildReportFilter(file, QDate(2000, 1, 1), QDate(2026, 3, 10), {});
        binding.InitializeReport(file, filter, {});
        binding.frxReport1.prepare();
        preparing += double(clock.restart());
        reportengine::exportPdf(binding.frxReport1.prepared(), pdf);
        writing += double(clock.elapsed());
        pages = binding.frxReport1.prepared().pages.size();
        binding.FinishRun();
    };
    // One untimed run first, at every size. The first run in a process also pays for the memory
    // the system hands it for the first time (zeroing it; on a virtual machine the host mapping
    // it) and for reading the database file, which would otherwise weigh on the large size only:
    // it is timed once, the small one several times. The process's first run of each size is
    // reported as first_ms.
    run();
    static std::map<int, double> firstRuns;
    firstRuns.try_emplace(int(state.range(0)), preparing + writing);
    state.counters["first_ms"] = firstRuns[int(state.range(0))];
    preparing = writing = 0;
    const bool peakReset = ResetPeak();
    for (auto _ : state) run();
    // The most memory the process held while the timed runs ran (the peak of the whole process
    // where the system cannot start it afresh).
    state.counters["peak_MB"] = StatusMegabytes("VmHWM");
    state.counters["peak_was_reset"] = peakReset ? 1 : 0;
    // Where the time goes: the query and the pages, then the PDF (milliseconds per run).
    state.counters["prepare_ms"] = benchmark::Counter(preparing, benchmark::Counter::kAvgIterations);
    state.counters["pdf_ms"] = benchmark::Counter(writing, benchmark::Counter::kAvgIterations);
    state.counters["pages"] = double(pages);
    state.counters["pdf_MB"] = double(QFileInfo(pdf).size()) / 1e6;
    state.SetComplexityN(state.range(0));
}

// What the process gives back after a report: its resident memory before the report, right after
// it, and after the main window's once-a-minute trim has run.
void BM_MemoryAfterTimeAuditReport(benchmark::State& state) {
    ReportDatabase& database = TimeAuditDatabase(int(state.range(0)));
    const QString file = TimeAuditTemplate();
    const QString pdf = database.folder.filePath("Time Audit.pdf");
    double before = 0, after = 0, trimmed = 0;
    for (auto _ : state) {
        TrimWorkingSet();
        before = StatusMegabytes("VmRSS");
        {
            TReportBinding binding(*database.dm);
            const QString filter = binding.BuildReportFilter(file, QDate(2000, 1, 1), QDate(2026, 3, 10), {});
            binding.InitializeReport(file, filter, {});
            binding.frxReport1.prepare();
            reportengine::exportPdf(binding.frxReport1.prepared(), pdf);
            binding.FinishRun();
        }
        after = StatusMegabytes("VmRSS");
        TrimWorkingSet();
        trimmed = StatusMegabytes("VmRSS");
    }
    state.counters["before_MB"] = before;
    state.counters["after_MB"] = after;
    state.counters["after_trim_MB"] = trimmed;
    state.counters["kept_MB"] = trimmed - before;
}

// The PDF of the shipped time audit over N intervals, written by the program's writer (0) and, for
// comparison, by Qt's (1) drawing the same prepared pages as printing does. Which face "Arial"
// resolves to is the label: run with FONTCONFIG_FILE=bench/fonts/truetype.conf or cff.conf to
// compare a TrueType and a CFF default font.
void BM_TimeAuditPdfWriters(benchmark::State& state) {
    ReportDatabase& database = TimeAuditDatabase(int(state.range(0)));
    const QString file = TimeAuditTemplate();
    const QString pdf = database.folder.filePath("writers.pdf");
    TReportBinding binding(*database.dm);
    binding.InitializeReport(file, binding.BuildReportFilter(file, QDate(2000, 1, 1), QDate(2026, 3, 10), {}), {});
    binding.frxReport1.prepare();
    const reportengine::PreparedReport& report = binding.frxReport1.prepared();
    const auto withQt = [&] {
        QPdfWriter writer(pdf);
        writer.setResolution(600);
        writer.setPageSize(QPageSize(report.pages.front().size * 72.0 / 96.0, QPageSize::Point));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        reportengine::scaleToUnits(painter, writer.resolution());
        reportengine::ShapedTexts shaped;
        for (size_t i = 0; i < report.pages.size(); ++i) {
            if (i > 0) writer.newPage();
            reportengine::paintPage(painter, report.pages[i], &shaped);
        }
    };
    for (auto _ : state) {
        if (state.range(1) == 0)
            reportengine::exportPdf(report, pdf);
        else
            withQt();
    }
    binding.FinishRun();
    state.SetLabel(QString("%1 with %2").arg(state.range(1) == 0 ? "cairo" : "Qt", QFontInfo(QFont("Arial")).family()).toStdString());
    state.counters["pages"] = double(report.pages.size());
    state.counters["pdf_MB"] = double(QFileInfo(pdf).size()) / 1e6;
}

// The same report as BM_RunTimeAuditReport through "presenzo-dbtool report", as a script runs it:
// a whole process each time, start-up, opening the data folder and writing the PDF included.
void BM_ReportCommand(benchmark::State& state) {
    ReportDatabase& database = DatabaseWith(int(state.range(0)));
    const QString reports = database.folder.filePath("Reports");
    QDir().mkpath(reports);
    QFile::copy(TimeAuditTemplate(), reports + "/Time Audit.fr3");
    const QString pdf = database.folder.filePath("command.pdf");
    const QStringList arguments{"report", database.folder.path(), "Time Audit", "--from", "2000-01-01",
                                "--to", "2026-03-10", "--out", pdf};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "en_GB.UTF-8");
    for (auto _ : state) {
        QProcess tool;
        tool.setProcessEnvironment(environment);
        tool.start(DBTOOL_PATH, arguments);
        if (!tool.waitForFinished(-1) || tool.exitCode() != 0) {
            state.SkipWithError(tool.readAllStandardError().constData());
            return;
        }
    }
    state.counters["pdf_MB"] = double(QFileInfo(pdf).size()) / 1e6;
}

}  // namespace

BENCHMARK(BM_ReportCommand)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryAfterTimeAuditReport)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimeAuditPdfWriters)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunTimeAuditReport)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
