/*
 * Times the report engine on a generated list. A template with a page header, a master band of
 * five texts bound to dataset "d" and a page footer is loaded once. It is then prepared against a
 * table of N rows and written to PDF on each iteration. A second benchmark times the preparation
 * alone.
 */
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "reportengine/Exporters.h"
#include "reportengine/Report.h"

using namespace reportengine;

namespace {

// The text must already be escaped for XML, as the &quot; and &lt; in the callers show. extra goes
// into %4, just before Text, and may be empty.
QString memo(const QString& name, int left, int width, const QString& text, const QString& extra = {}) {
    return QStringLiteral(
               R"(<TfrxMemoView Name="%1" Left="%2" Top="0" Width="%3" Height="18" Font.Name="Arial" Font.Height="-12" %4 Text="%5"/>)")
        .arg(name)
        .arg(left)
        .arg(width)
        .arg(extra, text);
}

// A list of the usual shape: a page header and footer, and a master band with five texts.
QByteArray listTemplate() {
    const QString row =
        memo("Id", 0, 60, "[d.&quot;id&quot;]", "HAlign=\"haRight\"") + memo("Name", 70, 200, "[d.&quot;name&quot;]") +
        memo("Dept", 280, 150, "[d.&quot;dept&quot;]") +
        memo("When", 440, 120, "[d.&quot;time_in&quot;]",
             "DisplayFormat.Kind=\"fkDateTime\" DisplayFormat.FormatStr=\"dd.mm.yyyy hh:nn\"") +
        memo("Hours", 570, 100, "[FormatFloat('#,##0.00', &lt;d.&quot;hours&quot;&gt;)]", "HAlign=\"haRight\"");
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxPageHeader Name="PageHeader1" Top="10" Height="24" Width="718">%1</TfrxPageHeader>
    <TfrxMasterData Name="MasterData1" Top="60" Height="18" Width="718" DataSetName="d">%2</TfrxMasterData>
    <TfrxPageFooter Name="PageFooter1" Top="120" Height="24" Width="718">%3</TfrxPageFooter>
  </TfrxReportPage>
</TfrxReport>)")
        .arg(memo("Head", 0, 400, "Staff hours"), row, memo("Foot", 0, 400, "Page [Page#] of [TotalPages#]"))
        .toUtf8();
}

// Row i = 0 gives id 1, "Employee number 1", Sales, 45000.0 and 7.5 hours. Departments repeat
// every four rows. Hours climb by 0.25 and wrap every 13 rows, up to 10.5. time_in grows by a
// twentieth per row.
void fill(TableDataSource& table, int rows) {
    table.setFields({"id", "name", "dept", "time_in", "hours"});
    const QStringList depts{"Sales", "Support", "Works", "Accounts"};
    for (int i = 0; i < rows; ++i)
        table.addRow({i + 1, QStringLiteral("Employee number %1").arg(i + 1), depts[i % depts.size()],
                      45000.0 + i / 20.0, 7.5 + (i % 13) / 4.0});
}

// Prepares a list of N rows and writes it to PDF.
void BM_PrepareReport(benchmark::State& state) {
    TableDataSource data;
    fill(data, int(state.range(0)));
    QTemporaryDir dir;
    Report report;
    // The template and data source are set once, outside the loop, so each iteration times only
    // prepare and export.
    report.loadFromXml(listTemplate());
    report.setDataSource("d", &data);
    size_t pages = 0;
    for (auto _ : state) {
        report.prepare();
        exportPdf(report.prepared(), dir.filePath("bench.pdf"));
        // The page count is taken from the last run and reported as a counter.
        pages = report.prepared().pages.size();
    }
    state.counters["pages"] = double(pages);
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_PrepareReport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

namespace {

// The share of the time that preparing takes, without the PDF.
void BM_PrepareOnly(benchmark::State& state) {
    TableDataSource data;
    fill(data, int(state.range(0)));
    Report report;
    report.loadFromXml(listTemplate());
    report.setDataSource("d", &data);
    // The same setup as above, without the PDF, so the two results can be subtracted.
    for (auto _ : state) report.prepare();
}
}  // namespace
BENCHMARK(BM_PrepareOnly)->Arg(10000)->Unit(benchmark::kMillisecond);
