/*
 * Checks which drawing primitives preparation produces for lines, shapes, pictures, check boxes
 * and texts, and where it places them. Each test loads a one-band template built with the
 * fixtures, binds a TableDataSource as "d", prepares it and inspects the prepared page. ofKind
 * filters a page's primitives by kind and keeps their placement order, so index 0 belongs to the
 * first row.
 */
#include <gtest/gtest.h>

#include "ReportFixtures.h"
#include "reportengine/Report.h"

using namespace reportengine;
using fixtures::band;
using fixtures::memo;

namespace {

// The pointers point into page.primitives and stay valid only while that prepared page is left
// unchanged.
std::vector<const Primitive*> ofKind(const PreparedPage& page, Primitive::Kind kind) {
    std::vector<const Primitive*> found;
    for (const auto& p : page.primitives)
        if (p.kind == kind) found.push_back(&p);
    return found;
}

}  // namespace

TEST(Primitives, ObjectsOfEachKindAreDrawn) {
    const QString objects =
        R"(<TfrxLineView Name="Line1" Left="0" Top="5" Width="200" Height="0" Frame.Width="2" Frame.Color="255"/>)"
        R"(<TfrxShapeView Name="Shape1" Left="210" Top="0" Width="40" Height="20" Shape="skEllipse" Color="65280"/>)"
        R"(<TfrxShapeView Name="Shape2" Left="260" Top="0" Width="40" Height="20" Shape="skRoundRectangle"/>)"
        R"(<TfrxPictureView Name="Picture1" Left="310" Top="0" Width="100" Height="20"/>)"
        R"(<TfrxCheckBoxView Name="Check1" Left="420" Top="0" Width="16" Height="16" Frame.Typ="15" Expression="&lt;d.&quot;n&quot;&gt; &gt; 1"/>)";
    TableDataSource data({"n"});
    data.addRow({1});
    data.addRow({2});
    Report report;
    report.loadFromXml(fixtures::report(band("TfrxMasterData", "MasterData1", 100, 30, objects, "DataSetName=\"d\"")));
    // objects[3] is Picture1 by its place in the objects string; the image is set on the loaded
    // template before prepare.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    report.reportTemplate().pages[0].bands[0].objects[3].picture = picture;
    report.setDataSource("d", &data);
    ASSERT_TRUE(report.prepare());
    const PreparedPage& page = report.prepared().pages.front();
    // Placed coordinates include the page's 10 mm left margin, converted with kUnitsPerMm.
    const double left = 10 * kUnitsPerMm;

    const auto lines = ofKind(page, Primitive::Kind::Line);
    // One row line each, plus the two strokes of the tick in the second row only.
    ASSERT_EQ(lines.size(), 4u);
    // Frame.Color 255 reads as pure red, so the colour value keeps red in its lowest byte.
    EXPECT_EQ(lines[0]->stroke, QColor(255, 0, 0));
    EXPECT_DOUBLE_EQ(lines[0]->strokeWidth, 2.0);
    EXPECT_DOUBLE_EQ(lines[0]->rect.left(), left);
    EXPECT_DOUBLE_EQ(lines[0]->rect.width(), 200);
    EXPECT_DOUBLE_EQ(lines[0]->rect.height(), 0);
    // The second row is placed one band height, 30, lower.
    EXPECT_DOUBLE_EQ(lines[1]->rect.top(), lines[0]->rect.top() + 30);

    ASSERT_EQ(ofKind(page, Primitive::Kind::Ellipse).size(), 2u);
    // Color 65280 reads as pure green; there is one ellipse and one rounded rectangle per row.
    EXPECT_EQ(ofKind(page, Primitive::Kind::Ellipse)[0]->fill, QColor(0, 255, 0));
    EXPECT_EQ(ofKind(page, Primitive::Kind::RoundRect).size(), 2u);

    const auto images = ofKind(page, Primitive::Kind::Image);
    ASSERT_EQ(images.size(), 2u);
    // The picture keeps its 2:1 shape, centred in its 100 x 20 box.
    EXPECT_DOUBLE_EQ(images[0]->rect.width(), 40);
    EXPECT_DOUBLE_EQ(images[0]->rect.height(), 20);
    // Worked example: scaling 40 x 20 to the 20-high box keeps it 40 wide, leaving (100 - 40) / 2
    // = 30 on each side.
    EXPECT_DOUBLE_EQ(images[0]->rect.left(), left + 310 + 30);

    // No memo is on the band, so the only texts are the check box marks, one per row: empty where
    // n is 1 and "X" where n is 2 makes the expression true.
    const QStringList marks = fixtures::allTexts(report.prepared());
    EXPECT_EQ(marks, QStringList({"", "X"}));
}

TEST(Primitives, TextsWithoutExpressionsAndChangedTexts) {
    TableDataSource data({"n"});
    data.addRow({5});
    Report report;
    report.loadFromXml(
        fixtures::report(band("TfrxMasterData", "MasterData1", 100, 20,
                              memo("Raw", 0, 0, 200, 20, "[not an expression]", "AllowExpressions=\"False\"") +
                                  memo("Live", 200, 0, 200, 20, "[d.\"n\"]"),
                              "DataSetName=\"d\"")));
    report.setDataSource("d", &data);
    ASSERT_TRUE(report.prepare());
    // AllowExpressions="False" keeps the brackets as literal text, while Live evaluates to 5.
    EXPECT_EQ(fixtures::allTexts(report.prepared()), QStringList({"[not an expression]", "5"}));

    // A text changed after loading, as the designer does, is compiled again before the next run.
    report.reportTemplate().pages[0].bands[0].objects[1].text = "n = [<d.\"n\"> * 2]";
    ASSERT_TRUE(report.prepare());
    // The new expression doubles n, so 5 * 2 gives "n = 10".
    EXPECT_EQ(fixtures::allTexts(report.prepared()), QStringList({"[not an expression]", "n = 10"}));
}

TEST(Primitives, CarriageReturnsAndLineFeedsBreakLines) {
    TableDataSource data({"t"});
    // Worked example: "\r", "\r\n" and "\n" each end one line, and the pair "\r\n" counts once, so
    // the text gives four lines, not five.
    data.addRow({"one\rtwo\r\nthree\nfour"});
    Report report;
    report.loadFromXml(fixtures::report(band("TfrxMasterData", "MasterData1", 100, 20,
                                             memo("T", 0, 0, 300, 20, "[d.\"t\"]", "StretchMode=\"smActualHeight\""),
                                             "DataSetName=\"d\" Stretched=\"True\"")));
    report.setDataSource("d", &data);
    ASSERT_TRUE(report.prepare());
    QStringList lines;
    // primitives[0] is the single stretched memo, whose lines hold the broken text.
    for (const auto& line : report.prepared().pages[0].primitives[0].lines) lines << line.text;
    EXPECT_EQ(lines, QStringList({"one", "two", "three", "four"}));
}

TEST(Primitives, FunctionsAreRegisteredOnceByName) {
    Report report;
    report.registerFunction({"FormatTime", "function FormatTime(atime: TDateTime): string", "Userfunctions", "old"});
    report.registerFunction({"FirstWord", "function FirstWord(s: string): string", "Userfunctions", "first word"});
    // "FORMATTIME" matches "FormatTime" ignoring case and replaces that entry where it stands, so
    // two functions remain, the first described "new" and FirstWord second.
    report.registerFunction({"FORMATTIME", "function FormatTime(atime: TDateTime): string", "Userfunctions", "new"});
    ASSERT_EQ(report.functions().size(), 2);
    EXPECT_EQ(report.functions()[0].description, "new");
    EXPECT_EQ(report.functions()[1].name, "FirstWord");
}
