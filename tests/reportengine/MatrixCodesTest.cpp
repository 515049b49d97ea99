// Two-dimensional bar codes: on the page or in a band, their data from HexData or an expression,
// drawn as modules with their quiet zone, and read back by a bar-code reader.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "ReportFixtures.h"
#include "reportengine/BarCode.h"
#include "reportengine/Exporters.h"
#include "reportengine/Report.h"

using namespace reportengine;
using fixtures::attr;
using fixtures::band;

namespace {

// The codes zbarimg (zbar-tools) reads in a PDF file's first page, one "Kind:data" a line.
QStringList decoded(const QString& pdf, const QString& base) {
    QProcess render;
    // With -singlefile only the first page is written, as base.png with no page-number suffix,
    // which is the exact path zbarimg reads next.
    render.start("pdftoppm", {"-r", "150", "-gray", "-png", "-singlefile", pdf, base});
    EXPECT_TRUE(render.waitForFinished(30000) && render.exitCode() == 0) << render.readAllStandardError().toStdString();
    QProcess reader;
    reader.start("zbarimg", {"--quiet", base + ".png"});
    // A non-fatal check means a missing tool or a timeout shows as a failure plus an empty or
    // partial list rather than stopping the test.
    EXPECT_TRUE(reader.waitForFinished(30000));
    return QString::fromUtf8(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Writes each UTF-16 code unit low byte first, then upper-case hex. '1' (0x31) becomes "3100", so
// eight digits give a 32-digit string. A character outside the basic plane is two units, each
// written in the same way.
QString hexData(const QString& text) {
    QByteArray bytes;
    for (QChar c : text) bytes += char(c.unicode() & 0xFF), bytes += char(c.unicode() >> 8);
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// Unites every Rect primitive on the page. A default QRectF is null, and uniting with a null rect
// yields the other rect, so the result is the box around all drawn modules, or null when none are
// drawn.
QRectF boundsOfRects(const PreparedPage& page) {
    QRectF bounds;
    for (const Primitive& p : page.primitives)
        if (p.kind == Primitive::Kind::Rect) bounds |= p.rect;
    return bounds;
}

// Each test gets its own temporary directory for PDF and PNG files. prepare wraps the content in a
// fixture report, expects preparation to succeed and returns the prepared output.
class MatrixCodesTest : public ::testing::Test {
protected:
    PreparedReport prepare(const QString& pageContent) {
        report.loadFromXml(fixtures::report(pageContent));
        EXPECT_TRUE(report.prepare());
        return report.prepared();
    }
    QTemporaryDir dir;
    Report report;
};

}  // namespace

TEST_F(MatrixCodesTest, APageLevelQrCodeOfHexDataReadsBack) {
    EXPECT_EQ(hexData("12345678"), "31003200330034003500360037003800");
    const PreparedReport prepared = prepare(
        "<TfrxBarcode2DView Name=\"Qr\" Left=\"40\" Top=\"40\" Width=\"150\" Height=\"150\" BarType=\"bcCodeQR\" "
        "HexData=\"31003200330034003500360037003800\"/>" +
        band("TfrxReportTitle", "Title", 0, 20, fixtures::memo("Heading", 300, 0, 200, 20, "Codes")));
    ASSERT_FALSE(prepared.pages.empty());
    // HexData on an object placed directly on the page must be read, not listed as an unsupported
    // item.
    EXPECT_TRUE(report.reportTemplate().unsupportedItems().isEmpty());
    const QString pdf = dir.filePath("qr.pdf");
    exportPdf(prepared, pdf);
    EXPECT_EQ(decoded(pdf, dir.filePath("qr")), QStringList{"QR-Code:12345678"});
}

TEST_F(MatrixCodesTest, ACodeInABandTakesItsDataFromAnExpression) {
    // attr escapes the expression for an XML attribute. The en dash and the umlauts check that
    // non-ASCII text reaches the code intact, since decoded reads the reader's output as UTF-8.
    const PreparedReport prepared = prepare(band(
        "TfrxReportTitle", "Title", 0, 200,
        "<TfrxBarcode2DView Name=\"Qr\" Left=\"0\" Top=\"0\" Width=\"160\" Height=\"160\" BarType=\"bcCodeQR\" "
        "Expression=\"" + attr("'Room ' + IntToStr(6 * 7) + ' – Grüße'") + "\"/>"));
    const QString pdf = dir.filePath("expression.pdf");
    exportPdf(prepared, pdf);
    EXPECT_EQ(decoded(pdf, dir.filePath("expression")), QStringList{QString::fromUtf8("QR-Code:Room 42 – Grüße")});
}

// The quiet zone is inside the object's box: four modules around a QR code.
TEST_F(MatrixCodesTest, ModulesLeaveTheQuietZoneInsideTheBox) {
    const PreparedReport prepared = prepare(
        "<TfrxBarcode2DView Name=\"Qr\" Left=\"0\" Top=\"0\" Width=\"290\" Height=\"290\" BarType=\"bcCodeQR\" "
        "HexData=\"" + hexData("HELLO") + "\"/>");
    const QRectF bounds = boundsOfRects(prepared.pages.front());
    // "HELLO" fits a 21-module QR symbol. A four-module quiet zone on each side makes 29 modules
    // across the 290-unit box, so one module is 10 units and the dark modules start 40 units in.
    const double module = 290.0 / (21 + 8);
    // The object sits at (0,0) of the printable area, which the page's 10 mm margins offset from
    // the sheet's corner.
    const QRectF page = QRectF(10 * kUnitsPerMm, 10 * kUnitsPerMm, 290, 290);
    EXPECT_NEAR(bounds.left() - page.left(), 4 * module, 1e-6);
    EXPECT_NEAR(bounds.top() - page.top(), 4 * module, 1e-6);
    EXPECT_NEAR(bounds.width(), 21 * module, 1e-6);
    EXPECT_NEAR(bounds.height(), 21 * module, 1e-6);
}

TEST(MatrixCodes, EachKindHasItsFinderPatternAndQuietZone) {
    struct Case {
        const char* kind;
        int quietZone;
    };
    // Each kind must yield a non-empty matrix, its own quiet zone in modules, one height per row,
    // and be a kind the drawer handles. Then a finder feature specific to that kind is checked.
    for (const Case& c : {Case{"bcCodeQR", 4}, Case{"bcCodeDataMatrix", 1}, Case{"bcCodePDF417", 2}, Case{"bcCodeAztec", 1}}) {
        SCOPED_TRACE(c.kind);
        const barcode::ModuleMatrix m = barcode::matrixCode(c.kind, "Presenzo 12345678");
        ASSERT_FALSE(m.rows.empty());
        EXPECT_EQ(m.quietZone, c.quietZone);
        EXPECT_EQ(m.rowHeights.size(), m.rows.size());
        EXPECT_TRUE(barcode::drawsKind(c.kind));
        // last is the bottom row's index. The width is taken from the first row.
        const size_t last = m.rows.size() - 1, width = m.rows.front().size();
        const QString kind = c.kind;
        if (kind == "bcCodeDataMatrix") {
            // The solid L on the left and bottom, the dotted edges on the top and right.
            for (size_t y = 0; y <= last; ++y) EXPECT_TRUE(m.rows[y][0]);
            for (size_t x = 0; x < width; ++x) EXPECT_TRUE(m.rows[last][x]);
            // The top row alternates, dark at even columns starting from column 0.
            for (size_t x = 0; x < width; ++x) EXPECT_EQ(m.rows[0][x], x % 2 == 0);
        } else if (kind == "bcCodePDF417") {
            // Every row starts with the start pattern 8 1 1 1 1 1 1 3 and its modules are taller than wide.
            const std::vector<bool> start{1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0};
            // The 17 start-pattern modules are: eight dark, then alternating light and dark
            // singles, then three light.
            for (const auto& row : m.rows) EXPECT_EQ(std::vector<bool>(row.begin(), row.begin() + 17), start);
            // Row heights are measured in module widths, so a value above 1 means each row is
            // taller than a module is wide.
            EXPECT_GT(m.rowHeights.front(), 1.0);
        } else if (kind == "bcCodeAztec") {
            // The bull's eye: a dark centre ringed light and dark.
            const size_t mid = m.rows.size() / 2;
            EXPECT_EQ(m.rows.size(), width);
            // Going right from the centre, modules at distances 0, 2 and 4 are dark and those at 1
            // and 3 are light.
            for (int d = 0; d <= 4; ++d) EXPECT_EQ(m.rows[mid][mid + size_t(d)], d % 2 == 0) << d;
        } else {
            // For QR, the top-left finder's top edge is dark from column 0 to column 6, and its
            // light inner ring makes (1,1) light.
            EXPECT_TRUE(m.rows[0][0] && m.rows[0][6] && !m.rows[1][1]);
        }
    }
    // An unsupported kind and empty data both give an empty matrix rather than an error.
    EXPECT_TRUE(barcode::matrixCode("bcCodeMaxiCode", "x").rows.empty());
    EXPECT_TRUE(barcode::matrixCode("bcCodeQR", "").rows.empty());
}

// Bytes are paired low byte first into UTF-16 units, spaces between bytes are skipped, and two
// surrogate units join into one character outside the basic plane.
TEST(MatrixCodes, HexDataIsUtf16LittleEndian) {
    EXPECT_EQ(barcode::fromHexData("31003200330034003500360037003800"), "12345678");
    EXPECT_EQ(barcode::fromHexData("e900ac20"), QString::fromUtf8("é€"));
    EXPECT_EQ(barcode::fromHexData("3d d8 00 de"), QString::fromUtf8("😀"));
}
