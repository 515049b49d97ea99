/*
 * Checks how preparation spreads template bands over pages. Each test builds template XML with the
 * fixture helpers, binds TableDataSource objects by name, calls prepare and inspects the
 * PreparedReport: its pages, the placed bands (each pointing by firstPrimitive into its page's
 * primitives) and the text primitives with their wrapped lines. dataRows and
 * expectNothingOverlapsTheFooter turn that structure into ordered row texts and a footer-boundary
 * check that many tests share. Other tests cover error messages, warnings for missing data,
 * progress with cancellation, report variables, user functions and display formats.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "ReportFixtures.h"
#include "reportengine/Report.h"
#include "reportengine/ReportError.h"

using namespace reportengine;
using fixtures::band;
using fixtures::memo;

namespace {

// A4 with 10 mm margins leaves this much room between the margins, in screen units.
const double kBodyHeight = (297.0 - 20.0) * kUnitsPerMm;

// Builds rows with n from 1 to count and the name "Row n". n feeds the sums, and name is what
// dataRows collects.
TableDataSource numbers(int count) {
    TableDataSource t({"n", "name"});
    for (int i = 1; i <= count; ++i) t.addRow({i, QString("Row %1").arg(i)});
    return t;
}

// Combines a 30-unit header, a master band of rowHeight whose memo prints the name, and a 30-unit
// footer that prints "Page x of y". dataExtra appends attributes to the master band only.
QString pageBands(double rowHeight, const QString& dataExtra = {}) {
    return band("TfrxPageHeader", "PageHeader1", 10, 30, memo("Head", 0, 0, 400, 20, "Staff list")) +
           band("TfrxMasterData", "MasterData1", 100, rowHeight, memo("Cell", 0, 0, 400, rowHeight, "[d.\"name\"]"),
                "DataSetName=\"d\" " + dataExtra) +
           band("TfrxPageFooter", "PageFooter1", 300, 30, memo("Foot", 0, 0, 400, 20, "Page [Page#] of [TotalPages#]"));
}

// For each band flagged as a data row, takes the text of its first primitive, which is the Cell
// memo here, giving every printed row in print order.
QStringList dataRows(const PreparedReport& r) {
    QStringList rows;
    for (const auto& page : r.pages)
        for (const auto& b : page.bands)
            if (b.dataRow) rows << page.primitives[size_t(b.firstPrimitive)].text;
    return rows;
}

// Returns where the footer starts, or the page height when a page has no footer, so the overlap
// check then only bounds content by the page's end.
double footerTop(const PreparedPage& page) {
    for (const auto& b : page.bands)
        if (b.bandName == "PageFooter1") return b.top;
    return page.size.height();
}

// Every band other than the footer must end at most 0.01 below the footer's top, which allows for
// rounding. Every wrapped line must start at or above it. Texts starting with "Page " are the
// footer's own and are skipped.
void expectNothingOverlapsTheFooter(const PreparedReport& r) {
    for (size_t i = 0; i < r.pages.size(); ++i) {
        const double limit = footerTop(r.pages[i]);
        for (const auto& b : r.pages[i].bands) {
            if (b.bandName == "PageFooter1") continue;
            EXPECT_LE(b.top + b.height, limit + 0.01) << b.bandName.toStdString() << " page " << i;
        }
        for (const auto& p : r.pages[i].primitives) {
            if (p.text.startsWith("Page ")) continue;
            for (const auto& line : p.lines) EXPECT_LE(line.origin.y(), limit) << "page " << i;
        }
    }
}

}  // namespace

TEST(Pagination, HeaderAndFooterOnEveryPageAndTotalPagesFilledIn) {
    TableDataSource data = numbers(120);
    Report report;
    report.loadFromXml(fixtures::report(pageBands(20)));
    report.setDataSource("d", &data);
    ASSERT_TRUE(report.prepare());
    const PreparedReport& r = report.prepared();

    // The rows that fit between the header and footer, rounded down. The page count is the ceiling
    // of 120 divided by that number.
    const int perPage = int((kBodyHeight - 30 - 30) / 20);
    const int expectedPages = (120 + perPage - 1) / perPage;
    ASSERT_EQ(int(r.pages.size()), expectedPages);
    for (int i = 0; i < expectedPages; ++i) {
        const QStringList t = fixtures::texts(r.pages[size_t(i)]);
        // Every page opens with the header text and closes with the footer text, with TotalPages#
        // already resolved to the final count.
        EXPECT_EQ(t.first(), "Staff list");
        EXPECT_EQ(t.last(), QString("Page %1 of %2").arg(i + 1).arg(expectedPages));
    }
    QStringList expected;
    for (int i = 1; i <= 120; ++i) expected << QString("Row %1").arg(i);
    EXPECT_EQ(dataRows(r), expected);
    expectNothingOverlapsTheFooter(r);
}

// Over rows 1 to 100, SUM gives 5050, COUNT gives 100 and AVG gives 50.5. The title must print
// once, first on the first page. The footer's totals and then the summary must both be on the last
// page, in that order.
TEST(Pagination, TitleOnFirstPageSummaryAtTheEndAndFooterTotals) {
    TableDataSource data = numbers(100);
    const QString bands =
        band("TfrxReportTitle", "ReportTitle1", 0, 40, memo("Title", 0, 0, 400, 30, "Numbers")) + pageBands(20) +
        band("TfrxFooter", "Footer1", 200, 20,
             memo("Sum", 0, 0, 400, 20, "Sum [SUM(<d.\"n\">, MasterData1)] of [COUNT(MasterData1)]")) +
        band("TfrxReportSummary", "ReportSummary1", 250, 20,
             memo("End", 0, 0, 400, 20, "Average [AVG(<d.\"n\">, MasterData1)]"));
    Report report;
    report.loadFromXml(fixtures::report(bands));
    report.setDataSource("d", &data);
    ASSERT_TRUE(report.prepare());
    const auto& pages = report.prepared().pages;
    EXPECT_EQ(fixtures::texts(pages.front()).first(), "Numbers");
    EXPECT_EQ(fixtures::allTexts(report.prepared()).count("Numbers"), 1);
    const QStringList last = fixtures::texts(pages.back());
    EXPECT_TRUE(last.contains("Sum 5050 of 100"));
    EXPECT_TRUE(last.contains("Average 50.5"));
    EXPECT_LT(last.indexOf("Sum 5050 of 100"), last.indexOf("Average 50.5"));
}

TEST(Pagination, PageHeaderCanSkipTheFirstPage) {
    TableDataSource data = numbers(100);
    QString bands = pageBands(20);
    // The attribute is added by a text replace on the band's Name attribute, leaving the rest of
    // pageBands unchanged.
    bands.replace("Name=\"PageHeader1\"", "Name=\"PageHeader1\" PrintOnFirstPage=\"False\"");
    Report report;
    report.loadFromXml(fixtures::report(bands));
    report.setDataSource("d", &data);
    ASSERT_TRUE(report.prepare());
    const auto& pages = report.prepared().pages;
    ASSERT_GE(pages.size(), 2u);
    EXPECT_FALSE(fixtures::texts(pages[0]).contains("Staff list"));
    EXPECT_EQ(fixtures::texts(pages[1]).first(), "Staff list");
    // Skipping the header on page 1 must not lose or repeat any row.
    EXPECT_EQ(dataRows(report.prepared()).size(), 100);
}

// Groups break on a change of dept. Line# keeps counting across groups from 1 to 6. COUNT and SUM
// restart in each group (Sales: 2 rows, 10 + 20 = 30). The summary covers all rows: 10 + 20 + 5 +
// 1 + 2 + 3 = 41.
TEST(Pagination, GroupsBreakWithHeadersFootersAndGroupTotals) {
    TableDataSource data({"dept", "name", "amount"});
    data.addRow({"Sales", "Ann", 10});
    data.addRow({"Sales", "Bob", 20});
    data.addRow({"Support", "Cid", 5});
    data.addRow({"Works", "Dan", 1});
    data.addRow({"Works", "Eve", 2});
    data.addRow({"Works", "Fay", 3});
    const QString bands =
        band("TfrxGroupHeader", "GroupHeader1", 50, 20, memo("G", 0, 0, 300, 20, "== [d.\"dept\"] =="),
             "Condition=\"d.&quot;dept&quot;\"") +
        band("TfrxMasterData", "MasterData1", 100, 20, memo("N", 0, 0, 300, 20, "[Line#]. [d.\"name\"]"),
             "DataSetName=\"d\"") +
        band("TfrxGroupFooter", "GroupFooter1", 150, 20,
             memo("T", 0, 0, 300, 20, "[COUNT(MasterData1)] rows, [SUM(<d.\"amount\">, MasterData1)]")) +
        band("TfrxReportSummary", "ReportSummary1", 250, 20,
             memo("S", 0, 0, 300, 20, "Total [SUM(<d.\"amount\">, MasterData1)]"));
    Report report;
    report.loadFromXml(fixtures::report(bands));
    report.setDataSource("d", &data);
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(fixtures::allTexts(report.prepared()),
              QStringList({"== Sales ==", "1. Ann", "2. Bob", "2 rows, 30", "== Support ==", "3. Cid", "1 rows, 5",
                           "== Works ==", "4. Dan", "5. Eve", "6. Fay", "3 rows, 6", "Total 41"}));
}

// The detail filter matches each item's order_id to the current order's id. Order 2 has no items,
// so neither detail rows nor the detail footer print after it. COUNT(DetailData1) restarts for
// each order.
TEST(Pagination, MasterDetailWalksTheDetailForEachMasterRow) {
    TableDataSource orders({"id", "customer"});
    orders.addRow({1, "Acme"});
    orders.addRow({2, "Brix"});
    orders.addRow({3, "Coda"});
    TableDataSource items({"order_id", "item"});
    items.addRow({1, "bolts"});
    items.addRow({1, "nuts"});
    items.addRow({3, "gears"});
    const QString bands =
        band("TfrxMasterData", "MasterData1", 100, 20, memo("M", 0, 0, 300, 20, "Order [o.\"id\"] [o.\"customer\"]"),
             "DataSetName=\"o\"") +
        band("TfrxDetailData", "DetailData1", 130, 20, memo("D", 20, 0, 300, 20, "- [i.\"item\"]"),
             "DataSetName=\"i\" Filter=\"&lt;i.&quot;order_id&quot;&gt; = &lt;o.&quot;id&quot;&gt;\"") +
        band("TfrxFooter", "Footer1", 160, 20, memo("F", 20, 0, 300, 20, "[COUNT(DetailData1)] items"));
    Report report;
    report.loadFromXml(fixtures::report(bands));
    report.setDataSource("o", &orders);
    report.setDataSource("i", &items);
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(fixtures::allTexts(report.prepared()),
              QStringList({"Order 1 Acme", "- bolts", "- nuts", "2 items", "Order 2 Brix", "Order 3 Coda", "- gears",
                           "1 items"}));
}

// Sixty words in a 150-unit memo wrap over many lines, so the second band grows past 80 units.
// "Below" starts under the growing memo and is pushed down. "Beside" lies outside its width and
// stays at the band's top. The next band starts where the tall band ends.
TEST(Pagination, CanGrowTextPushesWhatIsBelowIt) {
    TableDataSource data({"text"});
    data.addRow({"short"});
    data.addRow({QString("word ").repeated(60).trimmed()});
    data.addRow({"after"});
    const QString objects = memo("Body", 0, 0, 150, 20, "[d.\"text\"]", "StretchMode=\"smActualHeight\"") +
                            memo("Below", 0, 20, 150, 16, "below") + memo("Beside", 200, 0, 100, 16, "beside");
    Report report;
    report.loadFromXml(fixtures::report(
        band("TfrxMasterData", "MasterData1", 100, 40, objects, "DataSetName=\"d\" Stretched=\"True\"")));
    report.setDataSource("d", &data);
    ASSERT_TRUE(report.prepare());
    const PreparedPage& page = report.prepared().pages.front();
    ASSERT_EQ(page.bands.size(), 3u);
    EXPECT_DOUBLE_EQ(page.bands[0].height, 40);
    const PlacedBand& tall = page.bands[1];
    EXPECT_GT(tall.height, 80);
    EXPECT_DOUBLE_EQ(page.bands[2].top, tall.top + tall.height);

    // A band's primitives follow the template's object order, so firstPrimitive + 1 and + 2 are
    // "Below" and "Beside".
    const Primitive& body = page.primitives[size_t(tall.firstPrimitive)];
    const Primitive& below = page.primitives[size_t(tall.firstPrimitive + 1)];
    const Primitive& beside = page.primitives[size_t(tall.firstPrimitive + 2)];
    EXPECT_GT(body.lines.size(), 4u);
    EXPECT_GE(below.rect.top(), body.rect.bottom() - 0.01);
    EXPECT_DOUBLE_EQ(beside.rect.top(), tall.top);
    QStringList words;
    for (const auto& line : body.lines) words += line.text.split(' ', Qt::SkipEmptyParts);
    // All sixty words survive the wrapping, none dropped or split.
    EXPECT_EQ(words.size(), 60);
}

// One row of 150 lines is far taller than a page and must be split. Joining every page's lines
// must give back all 150 in order, and no piece may reach into the footer.
TEST(Pagination, BandTallerThanAPageIsSplitAndNeverCoversTheFooter) {
    TableDataSource data({"text"});
    QStringList lines;
    for (int i = 1; i <= 150; ++i) lines << QString("line %1").arg(i);
    data.addRow({lines.join('\n')});
    Report report;
    report.loadFromXml(
        fixtures::report(band("TfrxMasterData", "MasterData1", 100, 20,
                              memo("Body", 0, 0, 300, 20, "[d.\"text\"]", "StretchMode=\"smActualHeight\""),
                              "DataSetName=\"d\" Stretched=\"True\"") +
                         band("TfrxPageFooter", "PageFooter1", 300, 30, memo("Foot", 0, 0, 400, 20, "Page [Page#]"))));
    report.setDataSource("d", &data);
    ASSERT_TRUE(report.prepare());
    const PreparedReport& r = report.prepared();
    EXPECT_GE(r.pages.size(), 2u);
    QStringList seen;
    // &page - r.pages.data() is the page's index, so only that page's own footer text is left out
    // of the collected lines.
    for (const auto& page : r.pages)
        for (const auto& p : page.primitives)
            if (p.text != QString("Page %1").arg(&page - r.pages.data() + 1))
                for (const auto& line : p.lines) seen << line.text;
    EXPECT_EQ(seen, lines);
    expectNothingOverlapsTheFooter(r);
}

// There are 12 groups of 7 rows, 84 rows in all, with KeepTogether on the group header. Each
// group's first and last rows must share a single page. Group 1 prints its heading once.
TEST(Pagination, KeepTogetherMovesAWholeGroupToTheNextPage) {
    TableDataSource data({"g", "n"});
    for (int g = 1; g <= 12; ++g)
        for (int n = 1; n <= 7; ++n) data.addRow({g, n});
    const QString bands = band("TfrxGroupHeader", "GroupHeader1", 50, 20, memo("G", 0, 0, 300, 20, "Group [d.\"g\"]"),
                               "Condition=\"&lt;d.&quot;g&quot;&gt;\" KeepTogether=\"True\"") +
                          band("TfrxMasterData", "MasterData1", 100, 20,
                               memo("N", 0, 0, 300, 20, "[d.\"g\"]/[d.\"n\"]"), "DataSetName=\"d\"");
    Report report;
    report.loadFromXml(fixtures::report(bands));
    report.setDataSource("d", &data);
    ASSERT_TRUE(report.prepare());
    const PreparedReport& r = report.prepared();
    ASSERT_GE(r.pages.size(), 2u);
    for (int g = 1; g <= 12; ++g) {
        int pagesWithGroup = 0;
        for (const auto& page : r.pages)
            if (fixtures::texts(page).contains(QString("%1/1").arg(g)) ||
                fixtures::texts(page).contains(QString("%1/7").arg(g)))
                ++pagesWithGroup;
        EXPECT_EQ(pagesWithGroup, 1) << "group " << g;
    }
    EXPECT_EQ(fixtures::allTexts(r).count("Group 1"), 1);
}

// Groups of many sizes, rows of several heights, with and without a reprinted heading: whatever
// falls at a page's end, a group heading never ends a page and a group total never starts one.
TEST(Pagination, GroupHeadersStayWithTheirFirstRowAndFootersWithTheirLast) {
    // The twenty group sizes add up to 73 rows a round, 219 rows over three rounds. The row
    // heights 14, 17, 20, 23 and 26, with and without a reprinted heading, make ten runs that land
    // group edges at many different page ends.
    const int sizes[] = {3, 1, 7, 2, 5, 1, 1, 4, 9, 2, 6, 3, 1, 8, 2, 2, 5, 1, 3, 7};
    for (const bool reprint : {false, true})
        for (int rowHeight = 14; rowHeight <= 26; rowHeight += 3) {
            SCOPED_TRACE(QString("row height %1, reprint %2").arg(rowHeight).arg(reprint).toStdString());
            TableDataSource data({"g", "n"});
            QStringList rows;
            for (int round = 0; round < 3; ++round)
                for (int g = 0; g < int(std::size(sizes)); ++g)
                    for (int n = 1; n <= sizes[g]; ++n) {
                        // round * 100 + g keeps group keys distinct across rounds, so each round
                        // starts fresh groups instead of merging with the previous one.
                        data.addRow({round * 100 + g, n});
                        rows << QString("%1/%2").arg(round * 100 + g).arg(n);
                    }
            const QString bands =
                band("TfrxPageHeader", "PageHeader1", 10, 30, memo("Head", 0, 0, 400, 20, "Staff list")) +
                band("TfrxGroupHeader", "GroupHeader1", 50, 24, memo("G", 0, 0, 300, 20, "Group [d.\"g\"]"),
                     QString("Condition=\"&lt;d.&quot;g&quot;&gt;\"") + (reprint ? " ReprintOnNewPage=\"True\"" : "")) +
                band("TfrxMasterData", "MasterData1", 100, rowHeight,
                     memo("N", 0, 0, 300, rowHeight, "[d.\"g\"]/[d.\"n\"]"), "DataSetName=\"d\"") +
                band("TfrxGroupFooter", "GroupFooter1", 150, 22,
                     memo("T", 0, 0, 300, 20, "[COUNT(MasterData1)] rows")) +
                band("TfrxPageFooter", "PageFooter1", 300, 30, memo("Foot", 0, 0, 400, 20, "Page [Page#]"));
            Report report;
            report.loadFromXml(fixtures::report(bands));
            report.setDataSource("d", &data);
            ASSERT_TRUE(report.prepare());
            const PreparedReport& r = report.prepared();
            ASSERT_GE(r.pages.size(), 3u);
            EXPECT_EQ(dataRows(r), rows);
            for (size_t i = 0; i < r.pages.size(); ++i) {
                QStringList body;
                for (const auto& b : r.pages[i].bands)
                    if (b.bandName != "PageHeader1" && b.bandName != "PageFooter1") body << b.bandName;
                ASSERT_FALSE(body.isEmpty()) << "page " << i;
                EXPECT_NE(body.last(), "GroupHeader1") << "page " << i << " ends with a heading";
                // Finds the first body band that is not a group heading, via a negative lookahead
                // that matches any name except exactly "GroupHeader1". A heading reprinted at the
                // page's top is skipped, so a total may not be the first real band.
                const qsizetype first = body.indexOf(QRegularExpression("^(?!GroupHeader1$).*"));
                ASSERT_GE(first, 0);
                EXPECT_NE(body[first], "GroupFooter1") << "page " << i << " starts with a total";
            }
            expectNothingOverlapsTheFooter(r);
        }
}

// With ReprintOnNewPage the column header must open every page of its data, not only the first.
TEST(Pagination, ReprintedHeaderAppearsOnEachPageOfItsData) {
    TableDataSource data = numbers(150);
    const QString bands =
        band("TfrxHeader", "Header1", 50, 20, memo("H", 0, 0, 300, 20, "Column titles"), "ReprintOnNewPage=\"True\"") +
        band("TfrxMasterData", "MasterData1", 100, 20, memo("N", 0, 0, 300, 20, "[d.\"name\"]"), "DataSetName=\"d\"");
    Report report;
    report.loadFromXml(fixtures::report(bands));
    report.setDataSource("d", &data);
    ASSERT_TRUE(report.prepare());
    const PreparedReport& r = report.prepared();
    ASSERT_GE(r.pages.size(), 3u);
    for (const auto& page : r.pages) EXPECT_EQ(fixtures::texts(page).first(), "Column titles");
}

TEST(Pagination, ErrorsNameTheObjectAndItsText) {
    TableDataSource data = numbers(3);
    const std::pair<QString, QString> cases[] = {
        {"[d.\"nosuch\"]", "Unknown field"},          {"[1 +]", "error in expression"},
        {"[NoSuchVariable]", "Unknown variable"},     {"[Mystery(1)]", "Unknown function"},
        {"[SUM(<d.\"n\">, NoBand)]", "no data band"},
    };
    // Each bad text must make prepare throw a ReportError whose message starts with the object's
    // name and contains both the text and the reason.
    for (const auto& [text, reason] : cases) {
        SCOPED_TRACE(text.toStdString());
        Report report;
        report.loadFromXml(fixtures::report(
            band("TfrxMasterData", "MasterData1", 100, 20, memo("Memo7", 0, 0, 300, 20, text), "DataSetName=\"d\"")));
        report.setDataSource("d", &data);
        try {
            report.prepare();
            // Reached only when prepare returns without throwing.
            ADD_FAILURE() << "no error";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().startsWith("Memo7: ")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(text)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(reason)) << e.message().toStdString();
        }
    }
}

// A std::runtime_error thrown by the user-function handler must come back as a ReportError
// carrying the object's name, the handler's message and the whole text.
TEST(Pagination, FailingUserFunctionStopsThePreparationWithItsMessage) {
    TableDataSource data = numbers(3);
    Report report;
    report.loadFromXml(
        fixtures::report(band("TfrxMasterData", "MasterData1", 100, 20,
                              memo("Memo3", 0, 0, 300, 20, "[FormatTime('soon')]"), "DataSetName=\"d\"")));
    report.setDataSource("d", &data);
    report.setUserFunctionHandler([](const QString&, const QVariantList&) -> QVariant {
        throw std::runtime_error("'soon' is not a valid date and time");
    });
    try {
        report.prepare();
        ADD_FAILURE() << "no error";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.message(), "Memo3: 'soon' is not a valid date and time in the text \"[FormatTime('soon')]\"");
    }
}

// Here no data source is bound at all. The title must still print on one page, and one warning
// must quote the missing name.
TEST(Pagination, MissingDataSourcePrintsNothingAndIsNamed) {
    Report report;
    report.loadFromXml(fixtures::report(band("TfrxReportTitle", "Title", 0, 20, memo("T", 0, 0, 300, 20, "title")) +
                                        band("TfrxMasterData", "MasterData1", 100, 20, memo("M", 0, 0, 300, 20, "x"),
                                             "DataSetName=\"frxDBDataset1\"")));
    ASSERT_TRUE(report.prepare());
    ASSERT_EQ(report.prepared().pages.size(), 1u);
    EXPECT_EQ(fixtures::allTexts(report.prepared()), QStringList{"title"});
    ASSERT_EQ(report.prepared().warnings.size(), 1);
    EXPECT_TRUE(report.prepared().warnings[0].contains("\"frxDBDataset1\""))
        << report.prepared().warnings[0].toStdString();
}

// The callback receives rows done, expected rows and pages so far. Returning false stops
// preparation: the second run cancels once 200 rows are done, prepare returns false and leaves
// nothing prepared.
TEST(Pagination, ProgressIsReportedAndCanCancel) {
    TableDataSource data = numbers(1000);
    Report report;
    report.loadFromXml(fixtures::report(pageBands(20)));
    report.setDataSource("d", &data);
    int calls = 0, lastRows = 0, lastPages = 0;
    EXPECT_TRUE(report.prepare([&](int rows, int expected, int pages) {
        ++calls;
        EXPECT_EQ(expected, 1000);
        // Called every few rows and on every new page: one of the two has moved on.
        EXPECT_GE(rows, lastRows);
        EXPECT_GE(pages, lastPages);
        EXPECT_TRUE(rows > lastRows || pages > lastPages);
        lastRows = rows;
        lastPages = pages;
        return true;
    }));
    EXPECT_GT(calls, 5);
    EXPECT_FALSE(report.prepare([](int rows, int, int) { return rows < 200; }));
    EXPECT_TRUE(report.prepared().isEmpty());
}

// varTwice refers to varCompany, and &amp; in the XML becomes &. The handler matches names
// regardless of case and returns the first word, so FirstWord('  alpha beta') gives "alpha".
TEST(Pagination, VariablesAndUserFunctionsReachTheTexts) {
    TableDataSource data = numbers(2);
    const QString variables =
        R"(<item Name=" Report"/><item Name="varCompany" Value="'Smith &amp; Co'"/><item Name="varTwice" Value="varCompany + '!'"/>)";
    Report report;
    report.loadFromXml(fixtures::report(band("TfrxReportTitle", "ReportTitle1", 0, 20,
                                             memo("T", 0, 0, 300, 20, "[varTwice] [FirstWord('  alpha beta')]")),
                                        297, variables));
    report.setUserFunctionHandler([](const QString& name, const QVariantList& args) -> QVariant {
        if (name.compare("FIRSTWORD", Qt::CaseInsensitive) == 0)
            return args.value(0).toString().trimmed().section(' ', 0, 0);
        return QString();
    });
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(fixtures::allTexts(report.prepared()), QStringList{"Smith & Co! alpha"});
}

TEST(Pagination, DisplayFormatsApplyToExpressionValues) {
    TableDataSource data({"amount", "when", "flag"});
    data.addRow({1234.5, 45000.75, 1});
    data.addRow({0, QVariant(), 0});
    const QString objects = memo("A", 0, 0, 100, 20, "[d.\"amount\"]",
                                 "DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"%2.2n\"") +
                            memo("B", 100, 0, 100, 20, "[d.\"when\"]",
                                 "DisplayFormat.Kind=\"fkDateTime\" DisplayFormat.FormatStr=\"dd.mm.yyyy hh:nn\"") +
                            memo("C", 200, 0, 100, 20, "[d.\"flag\"]",
                                 "DisplayFormat.Kind=\"fkBoolean\" DisplayFormat.FormatStr=\"No,Yes\"") +
                            memo("D", 300, 0, 100, 20, "[d.\"amount\"]", "HideZeros=\"True\"");
    Report report;
    report.setLocale(QLocale::c());
    report.loadFromXml(fixtures::report(band("TfrxMasterData", "MasterData1", 100, 20, objects, "DataSetName=\"d\"")));
    report.setDataSource("d", &data);
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(fixtures::allTexts(report.prepared()),
              QStringList({"1,234.50", "15.03.2023 18:00", "Yes", "1234.5", "0.00", "", "No", ""}));
}
