// Objects of templates made elsewhere: formatted texts, bar codes, tables, styles, and what this
// engine cannot draw, listed and kept.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <numeric>
#include <set>

#include "ReportFixtures.h"
#include "reportengine/BarCode.h"
#include "reportengine/Exporters.h"
#include "reportengine/PagePainter.h"
#include "reportengine/Report.h"
#include "reportengine/designer/DesignDocument.h"

using namespace reportengine;
using fixtures::attr;
using fixtures::band;
using fixtures::memo;

namespace {

// Left and top page margins of 10 mm in layout units. Primitives are placed absolutely, so
// expected positions add these to the offsets given in the template.
const double kLeft = 10.0 * kUnitsPerMm;
const double kTop = 10.0 * kUnitsPerMm;

// Writes the report to a PDF in a temporary folder and reads it back with pdftotext -layout. The
// output is read before the folder goes away at the end of the function. The test needs pdftotext
// on the PATH.
QString pdfText(const PreparedReport& r) {
    QTemporaryDir dir;
    const QString file = dir.filePath("r.pdf");
    exportPdf(r, file);
    QProcess p;
    p.start("pdftotext", {"-layout", file, "-"});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Returns pointers into page.primitives, so they stay valid only while the page lives and its list
// is not changed.
std::vector<const Primitive*> ofKind(const PreparedPage& page, Primitive::Kind kind) {
    std::vector<const Primitive*> out;
    for (const auto& p : page.primitives)
        if (p.kind == kind) out.push_back(&p);
    return out;
}

// Draws the page on a white image as large as the page in layout units, one pixel per unit, so
// template coordinates can be used as pixel coordinates.
QImage paint(const PreparedPage& page) {
    QImage image(page.size.toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page);
    return image;
}

// QRect's right() and bottom() name the last pixel inside the rectangle, hence the inclusive
// loops.
int pixelsOf(const QImage& image, const QRect& area, bool (*match)(QColor)) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += match(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

// Strong red with little green or blue, to tell a memo's red word apart from black text and its
// anti-aliased edges.
bool reddish(QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }
bool dark(QColor c) { return c.lightness() < 80; }

// Binds the data under the name d only when some is given. A failed prepare is recorded, but the
// caller carries on.
void prepare(Report& report, const QByteArray& xml, DataSource* data = nullptr) {
    report.loadFromXml(xml);
    if (data) report.setDataSource("d", data);
    EXPECT_TRUE(report.prepare());
}

}  // namespace

TEST(DrawnObjects, TextsWithTagsAreDrawnFormattedAndSearchedWithoutTheirTags) {
    const QString text =
        "<b>Bold</b> and <i>slanted</i> <u>under</u> <s>struck</s> H<sub>2</sub>O m<sup>2</sup> "
        "<font color=\"#FF0000\">red</font> <font color=clBlue>blue</font> 5 < 6 <q>";
    const QByteArray xml =
        fixtures::report(band("TfrxReportTitle", "Title", 0, 60,
                              memo("Html", 0, 0, 700, 24, text, "AllowHTMLTags=\"True\" Font.Height=\"-16\"") +
                                  memo("Plain", 0, 30, 700, 24, "<b>as written</b>")));
    Report report;
    report.loadFromXml(xml);
    ASSERT_TRUE(report.prepare());
    const PreparedPage& page = report.prepared().pages[0];
    const auto texts = ofKind(page, Primitive::Kind::Text);
    ASSERT_EQ(texts.size(), 2u);
    const Primitive& html = *texts[0];
    // The plain text keeps no tags, but "<" that opens no known tag, as in "5 < 6" and "<q>",
    // stays as written.
    EXPECT_EQ(html.text, "Bold and slanted under struck H2O m2 red blue 5 < 6 <q>");
    EXPECT_TRUE(html.lines.empty());
    // The tagged rich text writes named colours as hex (clBlue becomes #0000ff) and escapes the
    // "<" and ">" characters that open no known tag.
    for (const char* part :
         {"<b>Bold</b>", "<i>slanted</i>", "<u>under</u>", "<s>struck</s>", "<sub>2</sub>", "<sup>2</sup>",
          "<font color=\"#ff0000\">red</font>", "<font color=\"#0000ff\">blue</font>", "5 &lt; 6 &lt;q&gt;"})
        EXPECT_TRUE(html.tagged->text.contains(part)) << part << "\n" << html.tagged->text.toStdString();
    // The text starts 2 units right and 1 unit below the memo's corner.
    EXPECT_EQ(html.tagged->origin, QPointF(kLeft + 2, kTop + 1));
    // A text that does not allow tags shows them.
    EXPECT_EQ(texts[1]->text, "<b>as written</b>");
    EXPECT_TRUE(texts[1]->tagged->text.isEmpty());

    // Red appears only in the first memo's box. The second memo, whose tags are not allowed, draws
    // "<b>" as plain black characters.
    const QImage image = paint(page);
    EXPECT_GT(pixelsOf(image, QRect(int(kLeft), int(kTop), 700, 24), reddish), 10);
    EXPECT_EQ(pixelsOf(image, QRect(int(kLeft), int(kTop) + 30, 700, 24), reddish), 0);
    const QString pdf = pdfText(report.prepared());
    EXPECT_TRUE(pdf.contains("Bold and slanted under struck")) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains("<b>as written</b>"));
}

TEST(DrawnObjects, FormattedTextsGrowTheirBand) {
    // Eighty bold words in a memo 200 wide wrap into many lines. StretchMode makes the memo grow
    // with them, and Stretched lets the band grow with the memo.
    const QString longText = QString("<b>word</b> ").repeated(80);
    const QByteArray xml = fixtures::report(
        band("TfrxReportTitle", "Title", 0, 20,
             memo("Html", 0, 0, 200, 20, longText, "AllowHTMLTags=\"True\" StretchMode=\"smActualHeight\""),
             "Stretched=\"True\"") +
        band("TfrxReportSummary", "Summary", 40, 20, memo("End", 0, 0, 200, 20, "end")));
    Report report;
    prepare(report, xml);
    const PreparedPage& page = report.prepared().pages[0];
    ASSERT_EQ(page.bands.size(), 2u);
    EXPECT_GT(page.bands[0].height, 100.0);
    // The summary follows at the grown height, so the stretched band pushes the next band down.
    EXPECT_DOUBLE_EQ(page.bands[1].top, page.bands[0].top + page.bands[0].height);
}

TEST(DrawnObjects, BarCodeEncodings) {
    // Code 39: '*' A '*' with narrow gaps; A is wide bar, four narrow, wide space, narrow, narrow, wide bar.
    const std::vector<int> a = barcode::code39("a");
    ASSERT_EQ(a.size(), 29u);
    EXPECT_EQ(std::vector<int>(a.begin() + 10, a.begin() + 19), (std::vector<int>{3, 1, 1, 1, 1, 3, 1, 1, 3}));
    EXPECT_EQ(std::vector<int>(a.begin(), a.begin() + 9), (std::vector<int>{1, 3, 1, 1, 3, 1, 3, 1, 1}));
    // "*" is the start and stop character and cannot appear inside the text, and é is outside the
    // character set, so both give no runs.
    EXPECT_TRUE(barcode::code39("a*b").empty());
    EXPECT_TRUE(barcode::code39(QString::fromUtf8("é")).empty());
    // Every character of Code 39 has three wide elements of nine.
    for (QChar c : QString("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%")) {
        const std::vector<int> runs = barcode::code39(QString(c));
        ASSERT_EQ(runs.size(), 29u) << c.toLatin1();
        EXPECT_EQ(std::count(runs.begin() + 10, runs.begin() + 19, 3), 3) << c.toLatin1();
    }

    // Code 128: every symbol is eleven modules, its bars an even number of them; all differ.
    std::set<std::vector<int>> symbols;
    // Each Code 128 symbol takes six runs and the stop takes seven, ending with 2 3 3 1 1 1 2. For
    // one character, count is 3: start, the character and the check symbol. Symbol index 1 is the
    // data symbol collected in the set.
    auto symbolsOf = [&](const QString& text, size_t count) {
        const std::vector<int> runs = barcode::code128(text);
        ASSERT_EQ(runs.size(), count * 6 + 7) << text.toStdString();
        EXPECT_EQ(std::vector<int>(runs.end() - 7, runs.end()), (std::vector<int>{2, 3, 3, 1, 1, 1, 2}));
        for (size_t s = 0; s < count; ++s) {
            std::vector<int> symbol(runs.begin() + long(s * 6), runs.begin() + long(s * 6 + 6));
            EXPECT_EQ(std::accumulate(symbol.begin(), symbol.end(), 0), 11);
            // The bars are runs 0, 2 and 4, and their widths must add up to an even number of
            // modules.
            EXPECT_EQ((symbol[0] + symbol[2] + symbol[4]) % 2, 0);
            if (s == 1) symbols.insert(symbol);
        }
    };
    // Characters 32 to 127 are 96 characters, and each must have a symbol of its own.
    for (int c = 32; c < 128; ++c) symbolsOf(QString(QChar(c)), 3);
    EXPECT_EQ(symbols.size(), 96u);
    // Two digits fit one set C symbol, so 00 to 99 give one data symbol each, again three symbols
    // in all.
    for (int n = 0; n < 100; ++n) symbolsOf(QString::number(n).rightJustified(2, '0'), 3);
    EXPECT_EQ(symbols.size(), 100u);  // set C reaches four symbols set B does not
    // Twelve characters plus the start and check symbols make 14.
    symbolsOf("Presenzo 1.0", 14);
    EXPECT_TRUE(barcode::code128(QString::fromUtf8("né")).empty());

    // EAN-13: the check digit is added or checked; 4 sets the left half's parity to A B A A B B.
    EXPECT_EQ(barcode::ean13Digits("400638133393"), "4006381333931");
    EXPECT_EQ(barcode::ean13Digits("4006381333931"), "4006381333931");
    EXPECT_EQ(barcode::ean13Digits("4006381333932"), "");
    EXPECT_EQ(barcode::ean13Digits("40063813339a"), "");
    const std::vector<int> ean = barcode::ean13("400638133393");
    // An EAN-13 symbol is 95 modules wide: guards and twelve encoded digits of seven modules each.
    EXPECT_EQ(std::accumulate(ean.begin(), ean.end(), 0), 95);
    // The runs open with the start guard, bar, space, bar, one module each, followed by the first
    // encoded digit in four runs.
    EXPECT_EQ(std::vector<int>(ean.begin(), ean.begin() + 3), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(std::vector<int>(ean.begin() + 3, ean.begin() + 7), (std::vector<int>{3, 2, 1, 1}));   // 0 in set A
    EXPECT_EQ(std::vector<int>(ean.begin() + 7, ean.begin() + 11), (std::vector<int>{1, 1, 2, 3}));  // 0 in set B

    // QR: the smallest symbol for a short text, with its three finder squares.
    const auto qr = barcode::qrCode("HELLO");
    ASSERT_EQ(qr.size(), 21u);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{14, 0}, std::pair{0, 14}}) {
        for (int i = 0; i < 7; ++i) {
            EXPECT_TRUE(qr[size_t(y)][size_t(x + i)]);
            EXPECT_TRUE(qr[size_t(y + 6)][size_t(x + i)]);
            EXPECT_TRUE(qr[size_t(y + i)][size_t(x)]);
        }
        // Each finder square has a dark outer ring, a light ring inside it and a dark centre.
        EXPECT_FALSE(qr[size_t(y + 1)][size_t(x + 1)]);
        EXPECT_TRUE(qr[size_t(y + 3)][size_t(x + 3)]);
    }
    // A long text needs a larger symbol.
    EXPECT_GT(barcode::qrCode(QString(300, 'x')).size(), 21u);
}

TEST(DrawnObjects, BarCodesAreDrawnAsBarsWithTheirTextBelow) {
    TableDataSource data({"code"});
    data.addRow({"A1"});
    const QByteArray xml = fixtures::report(band(
        "TfrxMasterData", "MasterData1", 0, 110,
        "<TfrxBarCodeView Name=\"Code\" Left=\"20\" Top=\"0\" Width=\"300\" Height=\"50\" BarType=\"bcCode39\" "
        "Expression=\"" +
            attr("<d.\"code\">") +
            "\"/>"
            "<TfrxBarCodeView Name=\"Ean\" Left=\"400\" Top=\"0\" Width=\"190\" Height=\"50\" BarType=\"bcCodeEAN13\" "
            "ShowText=\"False\" Text=\"400638133393\"/>"
            "<TfrxBarcode2DView Name=\"Qr\" Left=\"20\" Top=\"60\" Width=\"80\" Height=\"42\" BarType=\"bcCodeQR\" "
            "Text=\"[d.&#34;code&#34;]-42\"/>",
        "DataSetName=\"d\""));
    Report report;
    prepare(report, xml, &data);
    const PreparedPage& page = report.prepared().pages[0];
    std::vector<const Primitive*> code39, ean, qr;
    // Bars are sorted by position: rects from 60 down belong to the QR code, and the rest belong
    // to Code 39 when left of x 400 and to EAN otherwise.
    for (const Primitive* p : ofKind(page, Primitive::Kind::Rect)) {
        if (p->rect.top() >= kTop + 60)
            qr.push_back(p);
        else
            (p->rect.left() < kLeft + 400 ? code39 : ean).push_back(p);
    }
    const std::vector<int> runs = barcode::code39("A1");
    // The runs alternate bar and space, beginning and ending with a bar, so an odd count n holds
    // (n + 1) / 2 bars.
    ASSERT_EQ(code39.size(), (runs.size() + 1) / 2);
    EXPECT_DOUBLE_EQ(code39.front()->rect.left(), kLeft + 20);
    EXPECT_NEAR(code39.back()->rect.right(), kLeft + 320, 1e-6);
    // One module is the box width of 300 divided by the total of all runs, and the second bar
    // starts after the first bar and the first gap.
    const double module = 300.0 / std::accumulate(runs.begin(), runs.end(), 0);
    EXPECT_NEAR(code39[1]->rect.left() - code39[0]->rect.left(), module * (runs[0] + runs[1]), 1e-9);
    // Code 39 bars stop short of the box bottom to leave room for the text below. The EAN code has
    // ShowText off, so its bars take the full height of 50.
    EXPECT_LT(code39.front()->rect.height(), 50.0);
    EXPECT_EQ(ean.size(), 30u);  // 3 + 12 * 2 + 3 bars
    EXPECT_DOUBLE_EQ(ean.front()->rect.height(), 50.0);
    // The QR code is square, centred in its box with its quiet zone of four modules on each side:
    // its 21 modules and the zone fill the box's height.
    ASSERT_FALSE(qr.empty());
    // The box is 42 high and must hold 21 modules plus a quiet zone of 4 on each side, 29 in all,
    // so one module is 42 / 29 and the symbol 42 * 21 / 29, about 30.4. Centring the 42-wide
    // square in the 80-wide box adds (80 - 42) / 2 = 19.
    double top = 1e9, bottom = 0, left = 1e9, right = 0;
    for (const Primitive* p : qr) {
        top = std::min(top, p->rect.top());
        bottom = std::max(bottom, p->rect.bottom());
        left = std::min(left, p->rect.left());
        right = std::max(right, p->rect.right());
        EXPECT_NEAR(p->rect.height(), 42.0 / 29.0, 1e-9);
    }
    EXPECT_NEAR(bottom - top, 42.0 * 21 / 29, 1e-9);
    EXPECT_NEAR(right - left, 42.0 * 21 / 29, 1e-9);
    EXPECT_NEAR(left, kLeft + 20 + 19 + 4 * 42.0 / 29, 1e-9);
    // Only the Code 39 code prints its text. The QR content, "A1-42" after the field is filled in,
    // and the hidden EAN text give no text primitives.
    const QStringList texts = fixtures::texts(page);
    EXPECT_EQ(texts, QStringList{"A1"});
    EXPECT_TRUE(report.reportTemplate().unsupportedItems().isEmpty());
    EXPECT_TRUE(pdfText(report.prepared()).contains("A1"));
    const QImage image = paint(page);
    // Insetting by 2 pixels at top and bottom keeps the count inside the first bar, away from
    // anti-aliased edges.
    EXPECT_GT(pixelsOf(image, code39.front()->rect.toAlignedRect().adjusted(0, 2, 0, -2), dark), 0);
}

TEST(DrawnObjects, TablesAreDrawnAsTheirGridOfCells) {
    TableDataSource data({"name"});
    data.addRow({"Ann"});
    const QString table =
        "<TfrxTableObject Name=\"Table1\" Left=\"10\" Top=\"5\">"
        "<TfrxTableColumn Name=\"C1\" Width=\"100\"/><TfrxTableColumn Name=\"C2\" Width=\"150\"/>"
        "<TfrxTableColumn Name=\"C3\" Width=\"80\"/>"
        "<TfrxTableRow Name=\"R1\" Height=\"20\">"
        "<TfrxTableCell Name=\"A1\" Text=\"Name\" Frame.Typ=\"15\" Font.Style=\"1\"/>"
        "<TfrxTableCell Name=\"B1\" Text=\"Hours\" ColSpan=\"2\" HAlign=\"haCenter\" Frame.Typ=\"15\"/>"
        "<TfrxTableCell Name=\"C1x\"/></TfrxTableRow>"
        "<TfrxTableRow Name=\"R2\" Height=\"25\">"
        "<TfrxTableCell Name=\"A2\" Text=\"[d.&#34;name&#34;]\"/><TfrxTableCell Name=\"B2\" Text=\"[2 * 4]\"/>"
        "<TfrxTableCell Name=\"C2x\" Text=\"h\"/></TfrxTableRow>"
        "</TfrxTableObject>";
    const QByteArray xml = fixtures::report(band("TfrxMasterData", "MasterData1", 0, 60, table, "DataSetName=\"d\""));
    Report report;
    prepare(report, xml, &data);
    const PreparedPage& page = report.prepared().pages[0];
    struct Cell {
        QString text;
        QRectF rect;
    };
    QList<Cell> cells;
    for (const Primitive* p : ofKind(page, Primitive::Kind::Text)) cells.append({p->text, p->rect});
    const double x = kLeft + 10, y = kTop + 5;
    // The columns are 100, 150 and 80 wide and the rows 20 and 25 high. B1 spans two columns, 150
    // + 80 = 230, so the empty C1x under it prints nothing. B2 evaluates [2 * 4] to 8.
    const QList<Cell> expected{{"Name", {x, y, 100, 20}},
                               {"Hours", {x + 100, y, 230, 20}},
                               {"Ann", {x, y + 20, 100, 25}},
                               {"8", {x + 100, y + 20, 150, 25}},
                               {"h", {x + 250, y + 20, 80, 25}}};
    ASSERT_EQ(cells.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(cells[i].text, expected[i].text);
        EXPECT_EQ(cells[i].rect, expected[i].rect) << expected[i].text.toStdString();
    }
    EXPECT_TRUE(report.reportTemplate().unsupportedItems().isEmpty());
    // The table loads and saves back as the very same bytes.
    EXPECT_EQ(report.reportTemplate().toXml(), xml);
    const QString pdf = pdfText(report.prepared());
    EXPECT_TRUE(pdf.contains("Name")) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains("Ann"));
}

TEST(DrawnObjects, TableSpansSkipTheCellsTheyCoverAndStopAtTheTablesEdge) {
    const QString table =
        "<TfrxTableObject Name=\"T\" Left=\"0\" Top=\"0\">"
        "<TfrxTableColumn Width=\"50\"/><TfrxTableColumn Width=\"60\"/>"
        "<TfrxTableRow Height=\"10\"><TfrxTableCell Text=\"tall\" RowSpan=\"2\"/>"
        "<TfrxTableCell Text=\"wide\" ColSpan=\"99\" RowSpan=\"99\"/></TfrxTableRow>"
        "<TfrxTableRow Height=\"20\"><TfrxTableCell Text=\"covered\"/><TfrxTableCell Text=\"more\"/></TfrxTableRow>"
        "<TfrxTableRow Height=\"30\"><TfrxTableCell Text=\"low\"/><TfrxTableCell Text=\"right\"/></TfrxTableRow>"
        "</TfrxTableObject>";
    const ReportTemplate t = ReportTemplate::fromXml(fixtures::report(band("TfrxReportTitle", "Title", 0, 60, table)));
    const ReportObject& o = t.pages[0].bands[0].objects[0];
    QStringList placed;
    for (const auto& cell : o.cells)
        placed << QString("%1 %2,%3 %4x%5")
                      .arg(cell.text)
                      .arg(cell.geometry.left())
                      .arg(cell.geometry.top())
                      .arg(cell.geometry.width())
                      .arg(cell.geometry.height());
    // tall spans the first two rows, 10 + 20 = 30 high. wide's ColSpan of 99 is cut to the one
    // remaining column (60), and its RowSpan of 99 to the three rows there are (10 + 20 + 30 =
    // 60). covered, more and right lie under these spans and are dropped.
    EXPECT_EQ(placed, (QStringList{"tall 0,0 50x30", "wide 50,0 60x60", "low 0,30 50x30"}));
}

TEST(DrawnObjects, ObjectsTakeTheLookOfTheStyleTheyName) {
    const QByteArray xml = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.9.72">
  <Styles Name="Office">
    <item Name="Heading" Color="65535" Font.Charset="1" Font.Color="255" Font.Height="-20" Font.Name="Arial" Font.Style="1" Frame.Typ="15" Frame.Width="2"/>
    <item Name="Note" Font.Color="8421504" Font.Style="2"/>
  </Styles>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="Title" Left="0" Top="0" Width="718" Height="80">
      <TfrxMemoView Name="Head" Left="0" Top="0" Width="300" Height="30" Style="Heading" Font.Height="-13" Text="Staff"/>
      <TfrxMemoView Name="Small" Left="0" Top="40" Width="300" Height="20" Style="note" Font.Height="-11" Text="as of today"/>
      <TfrxMemoView Name="Own" Left="0" Top="60" Width="300" Height="20" Style="Missing" Font.Color="16711680" Text="own"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>
)";
    Report report;
    prepare(report, xml);
    const auto texts = ofKind(report.prepared().pages[0], Primitive::Kind::Text);
    ASSERT_EQ(texts.size(), 3u);
    const Primitive& head = *texts[0];
    // The Heading style's Font.Height of -20 overrides the object's own -13, giving 20 pixels and
    // the bold of Font.Style 1.
    EXPECT_EQ(head.font.pixelSize(), 20);
    EXPECT_TRUE(head.font.bold());
    // Colours in the file are integers with red in the lowest byte: 255 is red, 65535 is red and
    // green (yellow), 8421504 is grey 128, and 16711680 is blue.
    EXPECT_EQ(head.textColor, QColor(255, 0, 0));
    EXPECT_EQ(head.fill, QColor(255, 255, 0));
    EXPECT_EQ(head.frameSides, 15);
    EXPECT_DOUBLE_EQ(head.strokeWidth, 2.0);
    // A style sets only what it names: the note keeps its own size.
    EXPECT_EQ(texts[1]->font.pixelSize(), 11);
    EXPECT_TRUE(texts[1]->font.italic());
    EXPECT_EQ(texts[1]->textColor, QColor(128, 128, 128));
    // A style name that matches no style leaves the object with its own colour.
    EXPECT_EQ(texts[2]->textColor, QColor(0, 0, 255));
    // The objects keep their own values, so the file is saved as it was.
    const ReportTemplate& t = report.reportTemplate();
    // The style changes only the prepared output. The template object keeps 13, so saving writes
    // it back as it was loaded.
    EXPECT_EQ(t.pages[0].bands[0].objects[0].font.pixelSize(), 13);
    EXPECT_EQ(t.toXml(), xml);
}

namespace {

// A template of a newer version of the format, with objects and attributes this engine does not
// know beside ones it draws.
const char* kNewer = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="2024.2.1" ReportOptions.CreateDate="45123,5" ReportOptions.VersionMajor="2024" PreviewOptions.OutlineWidth="180">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10" MirrorMode="[]" Frame.Typ="0">
    <TfrxReportTitle Name="Title" Left="0" Top="0" Width="718" Height="80" Fill.BackColor="16777215" Frame.Typ="0">
      <TfrxMemoView Name="Head" Left="0" Top="0" Width="300" Height="20" AllowVectorExport="True" Fill.BackColor="clNone" Processing.ProcessAt="paDefault" Text="Newer"/>
      <TfrxGradientView Name="Gradient1" Left="310" Top="0" Width="100" Height="20" BeginColor="16777215" EndColor="8421504"/>
      <TfrxBarCodeView Name="Upc1" Left="420" Top="0" Width="100" Height="20" BarType="bcCodeUPC_A" Text="01234567890"/>
    </TfrxReportTitle>
    <TfrxVerticalBand Name="Vertical1" Left="0" Top="100" Width="40" Height="200"/>
    <TfrxCrossView Name="Cross1" Left="0" Top="700" Width="200" Height="100"/>
  </TfrxReportPage>
</TfrxReport>
)";

}  // namespace

TEST(DrawnObjects, WhatCannotBeDrawnIsListedOnceAndKeptOnSave) {
    const ReportTemplate t = ReportTemplate::fromXml(kNewer);
    // Each object that cannot be drawn is listed once, sorted by name. A bar code of an unknown
    // type is listed with that type.
    EXPECT_EQ(t.unsupportedItems(),
              (QStringList{"Cross1 (TfrxCrossView)", "Gradient1 (TfrxGradientView)",
                           "Upc1 (TfrxBarCodeView, bcCodeUPC_A)", "Vertical1 (TfrxVerticalBand)"}));
    EXPECT_EQ(t.unsupportedMessage().toStdString(),
              "This template holds objects that this program cannot draw. They are left out of the printed report "
              "and kept unchanged when the template is saved:\n"
              "Cross1 (TfrxCrossView)\nGradient1 (TfrxGradientView)\nUpc1 (TfrxBarCodeView, bcCodeUPC_A)\n"
              "Vertical1 (TfrxVerticalBand)");
    EXPECT_EQ(t.toXml(), QByteArray(kNewer));

    Report report;
    prepare(report, kNewer);
    EXPECT_EQ(fixtures::allTexts(report.prepared()), QStringList{"Newer"});
    // The prepared report carries the same message once as its only warning.
    EXPECT_EQ(report.prepared().warnings, QStringList{t.unsupportedMessage()});

    // An edit changes only what it touches; the newer attributes and objects stay.
    designer::DesignDocument doc;
    doc.loadTemplate(ReportTemplate::fromXml(kNewer), "newer.fr3");
    doc.select({"Head"});
    doc.moveSelection(8, 4);
    const QString saved = QString::fromUtf8(doc.toXml());
    for (const char* kept :
         {"ReportOptions.CreateDate=\"45123,5\"", "MirrorMode=\"[]\"", "Processing.ProcessAt=\"paDefault\"",
          "AllowVectorExport=\"True\"", "<TfrxGradientView Name=\"Gradient1\"", "BarType=\"bcCodeUPC_A\"",
          "<TfrxVerticalBand Name=\"Vertical1\"", "<TfrxCrossView Name=\"Cross1\""})
        EXPECT_TRUE(saved.contains(kept)) << kept;
    // Only the moved object's Left and Top change. Its other attributes and every unknown element
    // above stay as loaded.
    EXPECT_TRUE(saved.contains("Name=\"Head\" Left=\"8\" Top=\"4\"")) << saved.toStdString();
}
