// Band kinds and links of templates made elsewhere: child bands, data headers and footers with
// KeepFooter, sub-detail bands, column headers and footers on pages with columns, overlays.
#include <gtest/gtest.h>

#include "ReportFixtures.h"
#include "reportengine/Report.h"
#include "reportengine/designer/DesignDocument.h"

using namespace reportengine;
using fixtures::attr;
using fixtures::band;
using fixtures::memo;

namespace {

// Left and top page margins of 10 mm in layout units. Prepared pages give absolute positions, so
// the tests subtract these to get offsets inside the printing area, and a band that opens a page
// starts at kTop.
const double kLeft = 10.0 * kUnitsPerMm;
const double kTop = 10.0 * kUnitsPerMm;

// Escapes the expression with attr so that its quotes and angle brackets survive inside the XML
// attribute, then wraps it as a Filter attribute with a leading space to append to the band's
// other attributes.
QString filter(const QString& expression) { return " Filter=\"" + attr(expression) + "\""; }

// Three tables linked by key: orders.customer refers to customers.id and items.order to orders.id.
// Ann has orders 10 (pen 2, ink 3) and 11 (pad 5), Bob has order 20 (cup 7), so all quantities sum
// to 17.
struct Orders {
    TableDataSource customers{{"id", "name"}};
    TableDataSource orders{{"id", "customer", "label"}};
    TableDataSource items{{"order", "what", "qty"}};
    Orders() {
        customers.addRow({1, "Ann"});
        customers.addRow({2, "Bob"});
        orders.addRow({10, 1, "A-10"});
        orders.addRow({11, 1, "A-11"});
        orders.addRow({20, 2, "B-20"});
        items.addRow({10, "pen", 2});
        items.addRow({10, "ink", 3});
        items.addRow({11, "pad", 5});
        items.addRow({20, "cup", 7});
    }
    // Registers the tables under the names c, o and i that the template's DataSetName attributes
    // and expressions use. Only pointers to the members are handed over, so the Orders object must
    // outlive every prepare that uses them.
    void bind(Report& r) {
        r.setDataSource("c", &customers);
        r.setDataSource("o", &orders);
        r.setDataSource("i", &items);
    }
};

// Three levels of data with child bands, a header, a footer (the sub-detail band's, as it stands
// right below it) with a child, and a summary whose total names the sub-detail band.
QByteArray threeLevels() {
    // Footer1 follows SubdetailData1, so it prints after each order's items, and COUNT and SUM
    // over SubdetailData1 cover only that order: A-10 gives 2 items and quantity 2 + 3 = 5. The
    // summary sums every item: 2 + 3 + 5 + 7 = 17.
    return fixtures::report(
        band("TfrxReportTitle", "Title", 0, 20, memo("T", 0, 0, 300, 20, "Orders"), "Child=\"TitleChild\"") +
        band("TfrxChild", "TitleChild", 30, 20, memo("TC", 0, 0, 300, 20, "by customer")) +
        band("TfrxHeader", "Header1", 60, 20, memo("H", 0, 0, 300, 20, "Customer"), "Child=\"HeaderChild\"") +
        band("TfrxChild", "HeaderChild", 90, 20, memo("HC", 0, 0, 300, 20, "----")) +
        band("TfrxMasterData", "MasterData1", 120, 20, memo("M", 0, 0, 300, 20, "[c.\"name\"]"),
             "DataSetName=\"c\" Child=\"MasterChild\"") +
        band("TfrxChild", "MasterChild", 150, 20, memo("MC", 0, 0, 300, 20, "orders of [c.\"name\"]:")) +
        band("TfrxDetailData", "DetailData1", 180, 20, memo("D", 20, 0, 300, 20, "[o.\"label\"]"),
             "DataSetName=\"o\"" + filter("<o.\"customer\"> = <c.\"id\">")) +
        band("TfrxSubdetailData", "SubdetailData1", 210, 20, memo("S", 40, 0, 300, 20, "[i.\"what\"] x [i.\"qty\"]"),
             "DataSetName=\"i\"" + filter("<i.\"order\"> = <o.\"id\">")) +
        band("TfrxFooter", "Footer1", 240, 20, memo("F", 0, 0, 300, 20, "[COUNT(SubdetailData1)] items"),
             "Child=\"FooterChild\"") +
        band("TfrxChild", "FooterChild", 270, 20,
             memo("FC", 0, 0, 300, 20, "quantity [SUM(<i.\"qty\">, SubdetailData1)]")) +
        band("TfrxReportSummary", "Summary", 300, 20,
             memo("Sum", 0, 0, 300, 20, "all [SUM(<i.\"qty\">, SubdetailData1)]")));
}

}  // namespace

TEST(BandKinds, ChildBandsFollowTheirBandsAndSubDetailsRunForEachDetailRow) {
    Orders data;
    Report report;
    report.loadFromXml(threeLevels());
    data.bind(report);
    ASSERT_TRUE(report.prepare());
    // Title and header children print once. The master child prints once per customer, and each
    // order's footer and footer child repeat with that order's own count and sum (A-10: 2, 5;
    // A-11: 1, 5; B-20: 1, 7).
    EXPECT_EQ(
        fixtures::allTexts(report.prepared()),
        (QStringList{
            "Orders",     "by customer", "Customer",       "----",       "Ann",     "orders of Ann:", "A-10",
            "pen x 2",    "ink x 3",     "2 items",        "quantity 5", "A-11",    "pad x 5",        "1 items",
            "quantity 5", "Bob",         "orders of Bob:", "B-20",       "cup x 7", "1 items",        "quantity 7",
            "all 17"}));
    // A child band stands right below its band.
    const PreparedPage& page = report.prepared().pages[0];
    ASSERT_EQ(page.bands[0].bandName, "Title");
    EXPECT_EQ(page.bands[1].bandName, "TitleChild");
    // The child's top is its band's top plus that band's height of 20, not its own Top of 30 in
    // the template, so the designer's gap between them is dropped.
    EXPECT_DOUBLE_EQ(page.bands[1].top, page.bands[0].top + 20);
    const ReportTemplate& t = report.reportTemplate();
    // A sub-detail band is checked as a DetailData band whose level is 3, one level below the
    // detail band under the master.
    EXPECT_EQ(t.pages[0].bands[7].kind, BandKind::DetailData);
    EXPECT_EQ(t.pages[0].bands[7].level(), 3);
    EXPECT_TRUE(t.unsupportedItems().isEmpty());
    // Saving gives back the very bytes that were loaded, so Child links and Filter attributes are
    // kept as written.
    EXPECT_EQ(t.toXml(), threeLevels());
}

// C2 links back to C1. Each band is expected exactly once, so following Child links has to stop at
// a band already printed instead of going round for ever.
TEST(BandKinds, AChildLinkThatLoopsPrintsEachChildOnce) {
    const QByteArray xml =
        fixtures::report(band("TfrxReportTitle", "Title", 0, 20, memo("T", 0, 0, 300, 20, "title"), "Child=\"C1\"") +
                         band("TfrxChild", "C1", 30, 20, memo("A", 0, 0, 300, 20, "one"), "Child=\"C2\"") +
                         band("TfrxChild", "C2", 60, 20, memo("B", 0, 0, 300, 20, "two"), "Child=\"C1\""));
    Report report;
    report.loadFromXml(xml);
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(fixtures::allTexts(report.prepared()), (QStringList{"title", "one", "two"}));
}

namespace {

// Rows of 102 units: ten fit an A4 page between its margins, leaving no room for the footer.
QByteArray tenRowsAndAFooter(bool keepFooter) {
    // Ten rows of 102 units take 1020, which fits between the A4 margins, but the 40-unit footer
    // does not. With KeepFooter set, the last row is expected to travel with the footer to the
    // next page.
    return fixtures::report(
        band("TfrxMasterData", "MasterData1", 40, 102, memo("M", 0, 0, 300, 20, "row [d.\"n\"]"),
             QString("DataSetName=\"d\" KeepFooter=\"%1\"").arg(keepFooter ? "True" : "False")) +
        band("TfrxFooter", "Footer1", 200, 40, memo("F", 0, 0, 300, 20, "[COUNT(MasterData1)] rows")));
}

}  // namespace

TEST(BandKinds, KeepFooterMovesTheLastRowToTheFootersPage) {
    struct Case {
        bool keepFooter;
        QStringList secondPage;
    };
    // Without KeepFooter the second page holds only the footer line. With it, row 10 moves along,
    // so the footer never stands alone on a page.
    for (const Case& c : {Case{false, {"10 rows"}}, Case{true, {"row 10", "10 rows"}}}) {
        TableDataSource rows({"n"});
        for (int i = 1; i <= 10; ++i) rows.addRow({i});
        Report report;
        report.loadFromXml(tenRowsAndAFooter(c.keepFooter));
        report.setDataSource("d", &rows);
        ASSERT_TRUE(report.prepare());
        // Streaming the flag into the failure message shows which case failed.
        ASSERT_EQ(report.prepared().pages.size(), 2u) << c.keepFooter;
        EXPECT_EQ(fixtures::texts(report.prepared().pages[1]), c.secondPage) << c.keepFooter;
        // Whatever opens the second page, the footer or row 10, starts right at the top margin.
        EXPECT_DOUBLE_EQ(report.prepared().pages[1].bands[0].top, kTop);
    }
}

namespace {

// Two columns of 90 mm on an A5 page, a column header and footer, a page header above them and an
// overlay behind everything.
QByteArray twoColumns() {
    // A5 landscape paper of 210 by 148 mm with 10 mm margins and two columns of 90 mm. The five
    // band strings fill %1 to %5 in order: overlay, page header, column header, master data,
    // column footer.
    return QString(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.9.72">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="148" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10" Columns="2" ColumnWidth="90">
    %1%2%3%4%5
  </TfrxReportPage>
</TfrxReport>
)")
        .arg(band("TfrxOverlay", "Overlay1", 0, 40, memo("Draft", 200, 200, 200, 30, "DRAFT")),
             band("TfrxPageHeader", "PageHeader1", 50, 30, memo("P", 0, 0, 300, 20, "Phone list")),
             band("TfrxColumnHeader", "ColumnHeader1", 90, 20, memo("CH", 0, 0, 200, 20, "Name")),
             band("TfrxMasterData", "MasterData1", 120, 40, memo("M", 0, 0, 200, 20, "[d.\"n\"]"), "DataSetName=\"d\""),
             band("TfrxColumnFooter", "ColumnFooter1", 170, 20,
                  memo("CF", 0, 0, 200, 20, "[SUM(<d.\"n\">, MasterData1)]")))
        .toUtf8();
}

}  // namespace

TEST(BandKinds, PageColumnsFillOneAfterTheOtherUnderTheirColumnHeaders) {
    TableDataSource rows({"n"});
    for (int i = 1; i <= 25; ++i) rows.addRow({i});
    Report report;
    report.loadFromXml(twoColumns());
    report.setDataSource("d", &rows);
    ASSERT_TRUE(report.prepare());
    const PreparedReport& r = report.prepared();
    // Body: 128 mm less the page header (30), the column header (20) and footer (20) leaves room
    // for 10 rows of 40 per column.
    const double columnWidth = 90 * kUnitsPerMm;
    // This pins the arithmetic the later checks depend on: ten rows per column, so twenty per page
    // and 25 rows need two pages.
    ASSERT_EQ(int((128 * kUnitsPerMm - 30 - 20 - 20) / 40), 10);
    ASSERT_EQ(r.pages.size(), 2u);
    // Page 0 fills both columns, so it has a column header at offset 0 and one at columnWidth.
    // Page 1 holds only rows 21 to 25 in the first column, so it has one header.
    const QList<QList<double>> headerColumns{{0.0, columnWidth}, {0.0}};
    QStringList totals;
    for (size_t i = 0; i < r.pages.size(); ++i) {
        const PreparedPage& page = r.pages[i];
        QList<double> headers;
        int drafts = 0;
        for (const auto& p : page.primitives) {
            // Subtracting kLeft turns the absolute position into an offset in the printing area
            // that can be compared with the column starts.
            if (p.text == "Name") headers << p.rect.left() - kLeft;
            if (p.text == "DRAFT") ++drafts;
        }
        EXPECT_EQ(headers, headerColumns[int(i)]) << "page " << i;
        // The overlay prints once on every page, behind the other bands.
        EXPECT_EQ(drafts, 1);
        for (const auto& b : page.bands) {
            if (b.bandName != "ColumnFooter1") continue;
            // firstPrimitive indexes the band's first primitive in page.primitives. The column
            // footer holds only its memo, so that primitive's text is the column's total.
            totals << page.primitives[size_t(b.firstPrimitive)].text;
            // Column footers stand at the foot of the body, above the bottom margin.
            EXPECT_DOUBLE_EQ(b.top, (148 - 10) * kUnitsPerMm - 20);
        }
    }
    // Each column footer totals its own column.
    EXPECT_EQ(totals, (QStringList{"55", "155", "115"}));
    // Returns the page index and the offset from the left margin of the first Text primitive with
    // that text, or -1 when no page holds it.
    auto place = [&](const QString& text) -> std::pair<int, double> {
        for (size_t i = 0; i < r.pages.size(); ++i)
            for (const auto& p : r.pages[i].primitives)
                if (p.text == text && p.kind == Primitive::Kind::Text) return {int(i), p.rect.left() - kLeft};
        return {-1, 0};
    };
    // Rows fill the first column top to bottom (1 to 10), then the second (11 to 20), and only
    // then go on to the next page.
    EXPECT_EQ(place("1"), std::make_pair(0, 0.0));
    EXPECT_EQ(place("10"), std::make_pair(0, 0.0));
    EXPECT_EQ(place("11"), std::make_pair(0, columnWidth));
    EXPECT_EQ(place("20"), std::make_pair(0, columnWidth));
    EXPECT_EQ(place("21"), std::make_pair(1, 0.0));
}

// Each template must open in the designer and save back unchanged, and bandNamesInOrder must list
// as many names as the page has bands.
TEST(BandKinds, TheDesignerOpensTemplatesWithEveryBandKind) {
    for (const QByteArray& xml : {threeLevels(), tenRowsAndAFooter(true), twoColumns()}) {
        designer::DesignDocument doc;
        doc.loadTemplate(ReportTemplate::fromXml(xml), "bands.fr3");
        EXPECT_EQ(doc.toXml(), xml);
        EXPECT_EQ(doc.bandNamesInOrder().size(), qsizetype(doc.page().bands.size()));
    }
}
