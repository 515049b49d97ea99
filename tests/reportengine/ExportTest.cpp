/*
 * Builds one 90-row employee report in a fixture, prepares it into at least two pages, and checks
 * what each exporter writes for it. The checks cover PDF text read back through pdftotext, CSV
 * quoting and row order, plain-text column alignment, HTML page blocks and escaping, one PNG per
 * page, and errors for targets that cannot be written. Every fixture test reads report.prepared(),
 * so prepare() in SetUp must succeed before any export runs. A separate test exports and prints a
 * landscape page, then reads both page sizes with pdfinfo.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "ReportFixtures.h"
#include "reportengine/Exporters.h"
#include "reportengine/Report.h"
#include "reportengine/ReportError.h"
#include "reportengine/ui/ReportPrinter.h"

using namespace reportengine;
using fixtures::band;
using fixtures::memo;

namespace {

class ExportTest : public ::testing::Test {
protected:
    // An ASSERT in SetUp ends the test before its body runs, so no test exports from a report that
    // failed to prepare.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        data.setFields({"name", "note", "amount"});
        // The first three rows carry a separator, embedded quotes and a line break, the cases CSV
        // quoting has to handle.
        data.addRow({"Ann Archer", "plain", 10});
        data.addRow({"Bob; Builder", "says \"hi\"", 20});
        data.addRow({"Cid Cooper", "two\nlines", 30});
        // Rows 4 to 90 add 87 more, 90 in all, which fills more than one page as the last check in
        // SetUp requires. The amounts sum to 10+20+30 plus 4089 for 4..90, which is 4149.
        for (int i = 4; i <= 90; ++i) data.addRow({QString("Person %1").arg(i), "", i});
        // C3 is declared before C1 and C2 although it sits rightmost at Left 400, so the CSV
        // test's left-to-right expectation fails if cells come out in declaration order. The page
        // header repeats on every page, and the footer needs the total page count.
        const QString bands =
            band("TfrxReportTitle", "ReportTitle1", 0, 40,
                 memo("Title", 0, 0, 500, 30, "Employee list", "Font.Height=\"-20\" Font.Style=\"1\"")) +
            band("TfrxPageHeader", "PageHeader1", 50, 24,
                 memo("H1", 0, 0, 200, 20, "Name", "Frame.Typ=\"8\" Color=\"15790320\"") +
                     memo("H2", 200, 0, 200, 20, "Note") +
                     memo("H3", 400, 0, 100, 20, "Amount", "HAlign=\"haRight\"")) +
            band("TfrxMasterData", "MasterData1", 100, 20,
                 memo("C3", 400, 0, 100, 20, "[d.\"amount\"]", "HAlign=\"haRight\"") +
                     memo("C1", 0, 0, 200, 20, "[d.\"name\"]") +
                     memo("C2", 200, 0, 200, 20, "[d.\"note\"]", "WordWrap=\"False\"") +
                     R"(<TfrxLineView Name="L" Left="0" Top="19" Width="500" Height="0" Frame.Color="12632256"/>)",
                 "DataSetName=\"d\"") +
            band("TfrxPageFooter", "PageFooter1", 300, 24, memo("F", 0, 0, 500, 20, "Page [Page#] of [TotalPages#]")) +
            band(
                "TfrxReportSummary", "ReportSummary1", 200, 40,
                R"(<TfrxShapeView Name="Box" Left="0" Top="0" Width="500" Height="30" Shape="skRoundRectangle" Color="15790320"/>)" +
                    memo("Total", 0, 5, 500, 20, "Total [SUM(<d.\"amount\">, MasterData1)]"));
        report.loadFromXml(fixtures::report(bands));
        report.setDataSource("d", &data);
        ASSERT_TRUE(report.prepare());
        ASSERT_GE(report.prepared().pages.size(), 2u);
    }

    // Every output file lands in the temporary directory, which QTemporaryDir removes when the
    // fixture is destroyed.
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    // The report keeps the address of data. Members are destroyed in reverse order of declaration,
    // so report goes before data.
    TableDataSource data;
    Report report;
};

// Runs pdftotext with -layout and takes the text from standard output, where each page ends in a
// form feed. A failed start, a nonzero exit or more than 30 seconds all give an empty string,
// which the caller treats as an unreadable file.
QString pdfText(const QString& file) {
    QProcess p;
    p.start("pdftotext", {"-layout", file, "-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST_F(ExportTest, PdfHoldsTheTextsOfEveryPage) {
    exportPdf(report.prepared(), path("list.pdf"));
    const QString text = pdfText(path("list.pdf"));
    ASSERT_FALSE(text.isEmpty()) << "pdftotext could not read the file";
    const int pages = int(report.prepared().pages.size());
    // One form feed per page, so their count equals the page count.
    EXPECT_EQ(text.count('\f'), pages);
    // "Total 4149" is the summary SUM over all 90 rows. "Page N of N" for the last page checks
    // that the total page count was filled in.
    for (const QString& expected :
         {QString("Employee list"), QString("Bob; Builder"), QString("says \"hi\""), QString("Person 90"),
          QString("Total 4149"), QString("Page 1 of %1").arg(pages), QString("Page %1 of %1").arg(pages)})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    const QStringList pageTexts = text.split('\f');
    // The page header must repeat: each page's text holds its "Amount" column title.
    for (int i = 0; i < pages; ++i) EXPECT_TRUE(pageTexts[i].contains("Amount")) << "page " << i + 1;
}

TEST_F(ExportTest, CsvHasOneLinePerRowWithColumnsLeftToRightAndQuotesOnlyWhereNeeded) {
    exportCsv(report.prepared(), path("list.csv"));
    QFile file(path("list.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(file.readAll());
    // Fields holding ';', a quote or a line break are wrapped in quotes with inner quotes doubled.
    // The record ends in CRLF, while the break inside "two\nlines" stays a bare LF.
    const QString expectedStart =
        "Ann Archer;plain;10\r\n\"Bob; Builder\";\"says \"\"hi\"\"\";20\r\nCid Cooper;\"two\nlines\";30\r\n";
    EXPECT_TRUE(csv.startsWith(expectedStart)) << csv.left(200).toStdString();
    // 90 data rows give 90 CRLFs. The embedded LF is not counted, and no title, header, footer or
    // summary line adds one.
    EXPECT_EQ(csv.count("\r\n"), 90);
    // An empty note gives an empty field between two separators, not a pair of quotes.
    EXPECT_TRUE(csv.endsWith("Person 90;;90\r\n"));
}

TEST(Csv, FieldQuoting) {
    // Leading and trailing spaces and the empty string come back unquoted. A ';', a '"' or a line
    // break each trigger quoting, with quotes doubled.
    const std::pair<QString, QString> cases[] = {{"plain", "plain"},   {"", ""},
                                                 {"a;b", "\"a;b\""},   {"say \"x\"", "\"say \"\"x\"\"\""},
                                                 {"a\nb", "\"a\nb\""}, {" padded ", " padded "}};
    for (const auto& [in, out] : cases) EXPECT_EQ(csvField(in), out) << in.toStdString();
}

TEST_F(ExportTest, PlainTextKeepsRowsAndColumnsWithoutEmptyLines) {
    exportText(report.prepared(), path("list.txt"));
    QFile file(path("list.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Splitting on form feeds must give exactly one piece per prepared page.
    const QStringList pages = text.split('\f');
    EXPECT_EQ(pages.size(), int(report.prepared().pages.size()));
    // Lines end in CRLF: the title, the header row, then the first data row.
    const QStringList lines = pages.first().split("\r\n");
    EXPECT_EQ(lines[0], "Employee list");
    EXPECT_TRUE(lines[1].startsWith("Name")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains("Note"));
    const QString ann = lines[2];
    EXPECT_TRUE(ann.startsWith("Ann Archer"));
    // "plain" and "Note" both sit at Left 200, so they must start at the same character column.
    EXPECT_EQ(ann.indexOf("plain"), lines[1].indexOf("Note"));
    // No blank line survives, including the vertical gap between the title band and the page
    // header.
    EXPECT_FALSE(text.contains("\r\n\r\n"));
}

TEST_F(ExportTest, HtmlHoldsEveryPageInOrder) {
    exportHtml(report.prepared(), path("list.html"));
    QFile file(path("list.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    // Each prepared page becomes one element with class "page".
    EXPECT_EQ(html.count("class=\"page\""), int(report.prepared().pages.size()));
    // Quotes in cell text are escaped as &quot;, while ';' passes through unchanged.
    EXPECT_TRUE(html.contains("says &quot;hi&quot;"));
    EXPECT_TRUE(html.contains("Bob; Builder"));
    // Document order follows page order and row order.
    EXPECT_LT(html.indexOf("Page 1 of"), html.indexOf("Page 2 of"));
    EXPECT_LT(html.indexOf("Ann Archer"), html.indexOf("Person 90"));
}

TEST_F(ExportTest, PngWritesOnePicturePerPage) {
    // The base name gets _1, _2 and so on before the extension, one file per page, drawn at 50
    // dots per inch.
    const QStringList files = exportPng(report.prepared(), path("list.png"), 50);
    ASSERT_EQ(files.size(), int(report.prepared().pages.size()));
    EXPECT_EQ(files.first(), path("list_1.png"));
    QImage first(files.first());
    ASSERT_FALSE(first.isNull());
    // A4 is 210 mm wide: 210 / 25.4 * 50 is about 413.4 pixels, allowed within one pixel.
    EXPECT_NEAR(first.width(), 210.0 / 25.4 * 50, 1.0);
    // Something was drawn: the page is not all white.
    bool inked = false;
    // Scans row by row and stops at the first pixel that is not white.
    for (int y = 0; y < first.height() && !inked; ++y)
        for (int x = 0; x < first.width() && !inked; ++x) inked = first.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(inked);
}

TEST(PaperSize, LandscapePagesStayLandscapeInPdfAndPrint) {
    TableDataSource data({"n"});
    data.addRow({1});
    QByteArray xml = fixtures::report(
        band("TfrxMasterData", "MasterData1", 100, 20, memo("N", 0, 0, 300, 20, "x"), "DataSetName=\"d\""));
    // Swaps the portrait paper attributes for landscape ones. If the fixture's XML lacks this
    // exact text, nothing changes and the size check below fails.
    xml.replace("PaperWidth=\"210\" PaperHeight=\"297\"",
                "PaperWidth=\"297\" PaperHeight=\"210\" Orientation=\"poLandscape\"");
    Report report;
    report.loadFromXml(xml);
    report.setDataSource("d", &data);
    ASSERT_TRUE(report.prepare());
    QTemporaryDir dir;
    exportPdf(report.prepared(), dir.filePath("wide.pdf"));
    // Prints the same pages through QPrinter into a PDF, so the print path is measured with the
    // same tool as the export.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    printPages(report.prepared(), printer);
    for (const QString& file : {dir.filePath("wide.pdf"), dir.filePath("printed.pdf")}) {
        QProcess p;
        p.start("pdfinfo", {file});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString info = QString::fromUtf8(p.readAllStandardOutput());
        // 297 x 210 mm is about 841.9 x 595.3 points, so the width may read 841 or 842 and either
        // number may carry decimals.
        EXPECT_TRUE(info.contains(QRegularExpression("Page size: +84[12](\\.[0-9]+)? x 595(\\.[0-9]+)? pts")))
            << info.toStdString();
    }
}

TEST_F(ExportTest, UnwritableTargetIsAnError) {
    // A missing directory makes each file exporter throw ReportError.
    EXPECT_THROW(exportCsv(report.prepared(), "/nonexistent/folder/x.csv"), ReportError);
    EXPECT_THROW(exportHtml(report.prepared(), "/nonexistent/folder/x.html"), ReportError);
    EXPECT_THROW(exportPdf(report.prepared(), "/nonexistent/folder/x.pdf"), ReportError);
    // A prepared report with no pages is an error for PDF even when the path can be written.
    EXPECT_THROW(exportPdf(PreparedReport{}, path("empty.pdf")), ReportError);
}
