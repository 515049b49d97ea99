// Preparing a report from a template over a few rows of data, the text exports of the pages and
// writing them as PDF.
#include <QByteArray>
#include <QDateTime>
#include <QGuiApplication>

#include "reportengine/Exporters.h"
#include "reportengine/Report.h"
#include "reportengine/ReportError.h"

using namespace reportengine;

namespace {
// One table is built on the first call and shared by all inputs; its rows hold a two-line name,
// empty values, the largest qint64, 1e300, and a number in the date column.
TableDataSource& rows() {
    static TableDataSource table = [] {
        TableDataSource t({"n", "name", "amount", "when", "dept"});
        t.addRow({1, QStringLiteral("Ann"), 10.5, QDateTime(QDate(2024, 3, 5), QTime(9, 0)), QStringLiteral("Sales")});
        t.addRow({2, QStringLiteral("Bob\nBuilder"), -3, QDateTime(QDate(2024, 3, 6), QTime(17, 30)),
                  QStringLiteral("Sales")});
        t.addRow({3, QString(), QVariant(), QVariant(), QStringLiteral("Works")});
        t.addRow({qlonglong(9223372036854775807LL), QStringLiteral("Max"), 1e300, 45000.5, QStringLiteral("Works")});
        return t;
    }();
    return table;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The offscreen platform lets the GUI application start without a display; being static, it
    // lives for every input.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Report report;
    try {
        // An input that fails to load ends the run with nothing prepared.
        report.loadFromXml(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const ReportError&) {
        return 0;
    }
    // The same table is offered under three names, so templates using any of them find data.
    for (const char* name : {"d", "frxDBDataset1", "frxDBDataset2"}) report.setDataSource(QLatin1String(name), &rows());
    // A fixed clock and the C locale keep the output dependent only on the input.
    report.setClock([] { return QDateTime(QDate(2025, 1, 31), QTime(9, 0)); });
    report.setLocale(QLocale::c());
    report.setUserFunctionHandler([](const QString&, const QVariantList& args) { return args.value(0); });
    report.setMaxPages(50);
    int calls = 0;
    try {
        // The progress callback returns true for calls 1 to 199 and false on the 200th; a false
        // result from prepare ends the run.
        if (!report.prepare([&](int, int, int) { return ++calls < 200; })) return 0;
    } catch (const ReportError&) {
        return 0;
    }
    csvText(report.prepared());
    plainText(report.prepared());
    // PDF is written only when there is at least one page, to /dev/null, and a ReportError from it
    // is ignored.
    if (!report.prepared().pages.empty()) {
        try {
            exportPdf(report.prepared(), QStringLiteral("/dev/null"));
        } catch (const ReportError&) {
        }
    }
    return 0;
}
