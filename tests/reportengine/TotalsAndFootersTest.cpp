/*
 * Checks report totals, page and group footers, page counts, progress callbacks, error messages
 * and template saving. Each test builds a template from fixture XML, or by hand, over an in-memory
 * table. It then prepares the report and reads back either the texts the engine placed, page by
 * page, or the error it raised. Local helpers build the tables and check boxes, and gather one
 * band's texts in placement order.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <stdexcept>

#include "ReportFixtures.h"
#include "reportengine/Exporters.h"
#include "reportengine/Report.h"
#include "reportengine/ReportError.h"

using namespace reportengine;
using fixtures::band;
using fixtures::memo;

// Totals, footers, page counts and the other places where what a report prints depends on when
// the engine works a value out.
namespace {

// Column "n" runs 1..count and "name" is "Row n", so sums over a run of rows are easy to check by
// hand: rows 1 to 4 sum to 10.
TableDataSource numbers(int count) {
    TableDataSource t({"n", "name"});
    for (int i = 1; i <= count; ++i) t.addRow({i, QString("Row %1").arg(i)});
    return t;
}

// The rows are already ordered by department, so a group on "dept" breaks three times. The group
// sums of "amount" are 30, 5 and 3, and the grand total is 38.
TableDataSource staff() {
    TableDataSource t({"dept", "name", "amount"});
    t.addRow({"Sales", "Ann", 10});
    t.addRow({"Sales", "Bob", 20});
    t.addRow({"Support", "Cid", 5});
    t.addRow({"Works", "Dan", 1});
    t.addRow({"Works", "Eve", 2});
    return t;
}

// The texts placed by one band, page by page (a ticked check box shows as "X").
QStringList textsOf(const PreparedReport& r, const QString& bandName) {
    // Pages are walked in order. For each band with the given name, the slice of that page's
    // primitives is read from firstPrimitive for primitiveCount entries, and only Text primitives
    // are kept. The result holds one entry per text object per placed band.
    QStringList out;
    for (const auto& page : r.pages)
        for (const auto& b : page.bands)
            if (b.bandName == bandName)
                for (int i = b.firstPrimitive; i < b.firstPrimitive + b.primitiveCount; ++i)
                    if (page.primitives[size_t(i)].kind == Primitive::Kind::Text)
                        out << page.primitives[size_t(i)].text;
    return out;
}

// The expression goes through fixtures::attr so its quotes and angle brackets can sit inside the
// XML attribute.
QString checkBox(const QString& name, const QString& expression) {
    return QString(R"(<TfrxCheckBoxView Name="%1" Left="320" Top="0" Width="16" Height="16" Expression="%2"/>)")
        .arg(name, fixtures::attr(expression));
}

}  // namespace

// A row that does not fit was counted in the page total of the page it left, and in none of the
// page it landed on.
TEST(TotalsAndFooters, PageFooterTotalsCountTheRowsOnTheirOwnPage) {
    TableDataSource data = numbers(10);
    Report report;
    // 250 units a row: four rows fit above the footer of an A4 page.
    report.loadFromXml(fixtures::report(
        band("TfrxMasterData", "MasterData1", 100, 250, memo("Cell", 0, 0, 300, 20, "[d.\"n\"]"), "DataSetName=\"d\"") +
        band("TfrxPageFooter", "PageFooter1", 400, 30,
             memo("Foot", 0, 0, 400, 20, "[SUM(<d.\"n\">)] in [COUNT(MasterData1)] rows"))));
    report.setDataSource("d", &data);
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(textsOf(report.prepared(), "MasterData1"),
              QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    // Page 1 holds rows 1 to 4 (sum 10), page 2 rows 5 to 8 (26) and page 3 rows 9 and 10 (19).
    // COUNT(MasterData1) gives 4, 4 and 2 because it counts only that page's rows.
    EXPECT_EQ(textsOf(report.prepared(), "PageFooter1"), QStringList({"10 in 4 rows", "26 in 4 rows", "19 in 2 rows"}));
}

// A group here is a 20-unit header, three 150-unit rows and a 20-unit footer, 490 units in all.
// KeepTogether moves a group that does not fit whole onto the next page. The expected footer texts
// are summed from the rows each page actually holds, so the test does not depend on where the
// breaks fall.
TEST(TotalsAndFooters, KeptTogetherGroupsCountOnThePageTheyMoveTo) {
    TableDataSource data({"g", "n"});
    // (i - 1) / 3 gives group 0 for rows 1 to 3, group 1 for rows 4 to 6 and group 2 for rows 7 to
    // 9.
    for (int i = 1; i <= 9; ++i) data.addRow({(i - 1) / 3, i});
    Report report;
    report.loadFromXml(fixtures::report(
        band("TfrxGroupHeader", "GroupHeader1", 50, 20, memo("G", 0, 0, 300, 20, "Group [d.\"g\"]"),
             "Condition=\"d.&quot;g&quot;\" KeepTogether=\"True\"") +
        band("TfrxMasterData", "MasterData1", 100, 150, memo("Cell", 0, 0, 300, 20, "[d.\"n\"]"), "DataSetName=\"d\"") +
        band("TfrxGroupFooter", "GroupFooter1", 200, 20, memo("GF", 0, 0, 300, 20, "end")) +
        band("TfrxPageFooter", "PageFooter1", 400, 30, memo("Foot", 0, 0, 400, 20, "page total [SUM(<d.\"n\">)]"))));
    report.setDataSource("d", &data);
    ASSERT_TRUE(report.prepare());
    const PreparedReport& r = report.prepared();
    QStringList expected;
    for (const auto& page : r.pages) {
        int sum = 0;
        for (const auto& b : page.bands)
            if (b.bandName == "MasterData1") sum += page.primitives[size_t(b.firstPrimitive)].text.toInt();
        expected << QString("page total %1").arg(sum);
    }
    // With a single page no group would have moved, and the comparison would prove nothing.
    ASSERT_GE(r.pages.size(), 2u);
    EXPECT_EQ(textsOf(r, "PageFooter1"), expected);
}

// Footers are printed once the data has moved on: fields showed the next group's first row, and
// nothing at all after the last row.
TEST(TotalsAndFooters, GroupAndDataFootersShowTheLastRowOfWhatTheyClose) {
    TableDataSource data = staff();
    Report report;
    report.loadFromXml(fixtures::report(
        band("TfrxGroupHeader", "GroupHeader1", 50, 20, memo("G", 0, 0, 300, 20, "[d.\"dept\"]:"),
             "Condition=\"d.&quot;dept&quot;\"") +
        band("TfrxMasterData", "MasterData1", 100, 20, memo("N", 0, 0, 300, 20, "[d.\"name\"]"), "DataSetName=\"d\"") +
        band("TfrxGroupFooter", "GroupFooter1", 150, 20,
             memo("GF", 0, 0, 300, 20, "[d.\"dept\"] ends with [d.\"name\"], [SUM(<d.\"amount\">, MasterData1)]")) +
        band("TfrxFooter", "Footer1", 200, 20, memo("F", 0, 0, 300, 20, "last: [d.\"name\"]"))));
    report.setDataSource("d", &data);
    ASSERT_TRUE(report.prepare());
    // Each group footer must see the last row of its own group: Sales gives 10 + 20 = 30 and Works
    // gives 1 + 2 = 3. The data footer, placed after the last row, still sees that last row.
    EXPECT_EQ(fixtures::allTexts(report.prepared()),
              QStringList({"Sales:", "Ann", "Bob", "Sales ends with Bob, 30", "Support:", "Cid",
                           "Support ends with Cid, 5", "Works:", "Dan", "Eve", "Works ends with Eve, 3", "last: Eve"}));
}

// A text that waits for the page count was worked out again after the run, when fields were
// blank and totals held their final values.
TEST(TotalsAndFooters, TextsWithThePageCountKeepTheirOtherValues) {
    TableDataSource data = numbers(10);
    Report report;
    report.loadFromXml(fixtures::report(
        band("TfrxMasterData", "MasterData1", 100, 250,
             memo("Cell", 0, 0, 300, 20, "[d.\"name\"] ([Line#]) of [TotalPages#] pages"), "DataSetName=\"d\"") +
        band("TfrxPageFooter", "PageFooter1", 400, 30,
             memo("Foot", 0, 0, 400, 20, "Page [Page#]/[TotalPages#]: [SUM(<d.\"n\">)]"))));
    report.setDataSource("d", &data);
    ASSERT_TRUE(report.prepare());
    QStringList rows;
    // Line# follows the row number here, and TotalPages# resolves to 3 even though the text is
    // placed before the page count is known. The name and line number must stay the row's own.
    for (int i = 1; i <= 10; ++i) rows << QString("Row %1 (%1) of 3 pages").arg(i);
    EXPECT_EQ(textsOf(report.prepared(), "MasterData1"), rows);
    EXPECT_EQ(textsOf(report.prepared(), "PageFooter1"), QStringList({"Page 1/3: 10", "Page 2/3: 26", "Page 3/3: 19"}));
}

// Totals in variables and check-box expressions were never fed any rows.
TEST(TotalsAndFooters, TotalsInsideVariablesAndCheckBoxesCount) {
    TableDataSource data = staff();
    // Once the XML escapes are undone, the values read SUM(<d."amount">, MasterData1) and
    // COUNT(MasterData1).
    const QString variables = R"x(<item Name="varTotal" Value="SUM(&lt;d.&quot;amount&quot;&gt;, MasterData1)"/>)x"
                              R"x(<item Name="varRows" Value="COUNT(MasterData1)"/>)x";
    Report report;
    report.loadFromXml(fixtures::report(
        band("TfrxGroupHeader", "GroupHeader1", 50, 20, memo("G", 0, 0, 300, 20, "[d.\"dept\"]"),
             "Condition=\"d.&quot;dept&quot;\"") +
            band("TfrxMasterData", "MasterData1", 100, 20, memo("N", 0, 0, 300, 20, "[d.\"name\"]"),
                 "DataSetName=\"d\"") +
            band("TfrxGroupFooter", "GroupFooter1", 150, 20, checkBox("Big", "SUM(<d.\"amount\">, MasterData1) > 10")) +
            band("TfrxReportSummary", "ReportSummary1", 250, 20,
                 memo("S", 0, 0, 300, 20, "[varTotal] in [varRows] rows") + checkBox("Many", "COUNT(MasterData1) > 4")),
        297, variables));
    report.setDataSource("d", &data);
    ASSERT_TRUE(report.prepare());
    // Only Sales, at 30, exceeds 10, so only the first group footer's box is ticked. Unticked
    // boxes give empty texts.
    EXPECT_EQ(textsOf(report.prepared(), "GroupFooter1"), QStringList({"X", "", ""}));
    // 10 + 20 + 5 + 1 + 2 = 38 over five rows, and 5 > 4 ticks "Many".
    EXPECT_EQ(textsOf(report.prepared(), "ReportSummary1"), QStringList({"38 in 5 rows", "X"}));
}

// Failures of the program's own functions lost the name of the band or object they came from.
TEST(TotalsAndFooters, FunctionFailuresNameTheirObjectEverywhere) {
    struct Case {
        QString bands;
        QString variables;
        QString start;
    };
    const QString data = "DataSetName=\"d\"";
    // The failing function sits in a different place in each case: a filter, a group condition, a
    // check-box expression, a variable used by a memo, and a total. The expected message starts
    // with the object's name, then names the kind of expression and quotes its text.
    const Case cases[] = {
        {band("TfrxMasterData", "MasterData1", 100, 20, memo("N", 0, 0, 300, 20, "x"),
              data + " Filter=\"Boom(&lt;d.&quot;n&quot;&gt;) = 1\""),
         {},
         "MasterData1: boom in the filter \"Boom(<d.\"n\">) = 1\""},
        {band("TfrxGroupHeader", "GroupHeader1", 50, 20, memo("G", 0, 0, 300, 20, "g"), "Condition=\"Boom(1)\"") +
             band("TfrxMasterData", "MasterData1", 100, 20, memo("N", 0, 0, 300, 20, "x"), data),
         {},
         "GroupHeader1: boom in the condition \"Boom(1)\""},
        {band("TfrxMasterData", "MasterData1", 100, 20, checkBox("Check1", "Boom(2) = 1"), data),
         {},
         "Check1: boom in the expression \"Boom(2) = 1\""},
        {band("TfrxMasterData", "MasterData1", 100, 20, memo("Memo1", 0, 0, 300, 20, "[varX]"), data),
         R"x(<item Name="varX" Value="Boom(3)"/>)x", "Memo1: the variable \"varX\": boom in the text \"[varX]\""},
        {band("TfrxMasterData", "MasterData1", 100, 20, memo("Memo2", 0, 0, 300, 20, "[SUM(Boom(4))]"), data),
         {},
         "Memo2: boom in the total \"SUM(Boom(4))\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start.toStdString());
        TableDataSource rows = numbers(2);
        Report report;
        report.loadFromXml(fixtures::report(c.bands, 297, c.variables));
        report.setDataSource("d", &rows);
        // Every call to a program function throws, so the first evaluation of Boom fails whatever
        // its arguments.
        report.setUserFunctionHandler(
            [](const QString&, const QVariantList&) -> QVariant { throw std::runtime_error("boom"); });
        try {
            report.prepare();
            // Reached only if prepare returns normally; the failure must come out of prepare as a
            // ReportError.
            ADD_FAILURE() << "no error";
        } catch (const ReportError& e) {
            EXPECT_EQ(e.message(), c.start);
        }
    }
}

// A data row cut at the end of a page was written to the CSV file once per piece.
TEST(TotalsAndFooters, CsvWritesARowCutAcrossPagesOnce) {
    TableDataSource data({"name", "text"});
    QStringList lines;
    for (int i = 1; i <= 120; ++i) lines << QString("line %1").arg(i);
    data.addRow({"Ann", "short"});
    // This row's 120-line text is far taller than a page. With a stretched band and an
    // actual-height memo, it is cut across pages.
    data.addRow({"Bob", lines.join('\n')});
    data.addRow({"Cid", "short too"});
    Report report;
    report.loadFromXml(
        fixtures::report(band("TfrxMasterData", "MasterData1", 100, 20,
                              memo("Name", 0, 0, 100, 20, "[d.\"name\"]") +
                                  memo("Text", 100, 0, 300, 20, "[d.\"text\"]", "StretchMode=\"smActualHeight\"") +
                                  memo("Below", 400, 30, 100, 20, "tail of [d.\"name\"]"),
                              "DataSetName=\"d\" Stretched=\"True\"")));
    report.setDataSource("d", &data);
    ASSERT_TRUE(report.prepare());
    ASSERT_GE(report.prepared().pages.size(), 2u);
    // Records end in CRLF and fields are separated by ';'. A field holding line breaks is quoted,
    // so the cut row must still come out as one record.
    const QStringList csv = csvText(report.prepared()).split("\r\n", Qt::SkipEmptyParts);
    // On failure, the start of the CSV is printed to show how the rows were split.
    ASSERT_EQ(csv.size(), 3) << csvText(report.prepared()).left(300).toStdString();
    EXPECT_EQ(csv[0], "Ann;short;tail of Ann");
    EXPECT_TRUE(csv[1].startsWith("Bob;\"line 1\nline 2\n")) << csv[1].left(40).toStdString();
    EXPECT_TRUE(csv[1].endsWith("line 120\";tail of Bob")) << csv[1].right(40).toStdString();
    EXPECT_EQ(csv[2], "Cid;short too;tail of Cid");
}

// Only master rows moved the progress on: two masters with thousands of details could not be
// cancelled.
TEST(TotalsAndFooters, DetailRowsKeepTheProgressGoing) {
    TableDataSource masters = numbers(2);
    TableDataSource details({"m"});
    // 5000 detail rows are placed under each of the two master rows.
    for (int i = 0; i < 5000; ++i) details.addRow({i});
    Report report;
    report.loadFromXml(fixtures::report(
        band("TfrxMasterData", "MasterData1", 100, 20, memo("M", 0, 0, 300, 20, "[d.\"name\"]"), "DataSetName=\"d\"") +
        band("TfrxDetailData", "DetailData1", 150, 0, memo("D", 0, 0, 300, 0, "[det.\"m\"]"), "DataSetName=\"det\"")));
    report.setDataSource("d", &masters);
    report.setDataSource("det", &details);
    int calls = 0;
    // The callback gets the rows done and the rows expected, and the first must never exceed the
    // second. Returning true lets preparation go on.
    EXPECT_TRUE(report.prepare([&](int rows, int expected, int) {
        ++calls;
        EXPECT_LE(rows, expected);
        return true;
    }));
    // With only two master rows, more than 100 calls can only come from detail rows.
    EXPECT_GT(calls, 100);
    int seen = 0;
    // The third call returns false, which cancels: prepare returns false and the callback is not
    // called again.
    EXPECT_FALSE(report.prepare([&](int, int, int) { return ++seen < 3; }));
    EXPECT_EQ(seen, 3);
}

// A template put together in code (not read from a file) was saved as an empty report, and its
// new objects had no element name.
TEST(TotalsAndFooters, TemplatesBuiltInCodeSaveAndReadBack) {
    // The template is assembled from structs with no XML: one MasterData band holding a memo and a
    // line, then a report title band, plus one variable.
    ReportTemplate t;
    ReportPage page;
    page.name = "Page1";
    Band data;
    data.kind = BandKind::MasterData;
    data.name = "MasterData1";
    data.top = 100;
    data.height = 20;
    data.dataSetName = "d";
    ReportObject cell;
    cell.kind = ObjectKind::Memo;
    cell.name = "Cell";
    cell.geometry = QRectF(0, 0, 300, 20);
    cell.text = "[d.\"name\"]";
    data.objects.push_back(cell);
    ReportObject line;
    line.kind = ObjectKind::Line;
    line.name = "Rule";
    line.geometry = QRectF(0, 19, 300, 0);
    data.objects.push_back(line);
    page.bands.push_back(data);
    Band title;
    title.kind = BandKind::ReportTitle;
    title.name = "ReportTitle1";
    title.height = 30;
    page.bands.push_back(title);
    t.pages.push_back(page);
    t.setVariable("varTitle", "'Made in code'");

    // A round trip through toXml and fromXml must keep band order, class names, the data set, the
    // objects and the variable, and must report no unsupported items.
    const ReportTemplate back = ReportTemplate::fromXml(t.toXml());
    ASSERT_EQ(back.pages.size(), 1u);
    ASSERT_EQ(back.pages[0].bands.size(), 2u);
    EXPECT_EQ(back.pages[0].bands[0].className(), "TfrxMasterData");
    EXPECT_EQ(back.pages[0].bands[0].dataSetName, "d");
    EXPECT_EQ(back.pages[0].bands[1].className(), "TfrxReportTitle");
    ASSERT_EQ(back.pages[0].bands[0].objects.size(), 2u);
    EXPECT_EQ(back.pages[0].bands[0].objects[0].className(), "TfrxMemoView");
    EXPECT_EQ(back.pages[0].bands[0].objects[0].text, "[d.\"name\"]");
    EXPECT_EQ(back.pages[0].bands[0].objects[1].className(), "TfrxLineView");
    ASSERT_NE(back.findVariable("varTitle"), nullptr);
    EXPECT_EQ(back.findVariable("varTitle")->value, "'Made in code'");
    EXPECT_TRUE(back.unsupportedItems().isEmpty());

    QTemporaryDir dir;
    TableDataSource rows = numbers(2);
    Report report;
    // The template then goes through a file on disk and must still prepare against a data source.
    report.reportTemplate() = back;
    report.saveToFile(dir.filePath("made.fr3"));
    report.loadFromFile(dir.filePath("made.fr3"));
    report.setDataSource("d", &rows);
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(textsOf(report.prepared(), "MasterData1"), QStringList({"Row 1", "Row 2"}));
}

// Loading a template that is not there leaves the report empty and says nothing: the caller
// checks that the file exists before it prints.
TEST(TotalsAndFooters, LoadingAMissingFileLeavesAnEmptyReport) {
    Report report;
    // A template with a variable is loaded first, so the test can see the failed load clear it.
    report.loadFromXml(fixtures::report(band("TfrxReportTitle", "ReportTitle1", 0, 20, memo("T", 0, 0, 300, 20, "x")),
                                        297, R"(<item Name="SQL" Value="'select 1'"/>)"));
    ASSERT_TRUE(report.hasVariable("SQL"));
    // The load must not throw. It leaves no pages and no variables, and variableText gives a null
    // string rather than an empty one.
    EXPECT_NO_THROW(report.loadFromFile("/nonexistent/folder/x.fr3"));
    EXPECT_TRUE(report.reportTemplate().pages.empty());
    EXPECT_FALSE(report.hasVariable("SQL"));
    EXPECT_TRUE(report.variableText("SQL").isNull());
    // Preparing the empty report still succeeds, with nothing prepared.
    ASSERT_TRUE(report.prepare());
    EXPECT_TRUE(report.prepared().isEmpty());
}
