// Texts drawn from glyphs shaped once must land exactly where drawing them afresh puts them.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "ReportFixtures.h"
#include "reportengine/PagePainter.h"
#include "reportengine/Report.h"
#include "reportengine/ShapedTexts.h"

using namespace reportengine;
using fixtures::band;
using fixtures::memo;

namespace {

// Paints the page onto a white image of the page's size; nullptr draws each text directly, while a
// ShapedTexts instance draws through its shaped glyphs.
QImage paint(const PreparedPage& page, ShapedTexts* shaped) {
    QImage image(page.size.toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, shaped);
    return image;
}

// Compares over a's size, so b must be at least as large; every caller passes images of equal
// size.
int differingPixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

// Counts dark pixels, those with lightness below 128, against the white background.
int inkPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += QColor(image.pixel(x, y)).lightness() < 128 ? 1 : 0;
    return n;
}

}  // namespace

TEST(ShapedTexts, DrawTheSameAsDrawingEachTextAfreshAlsoWhenRepeatedOrGathered) {
    // The texts mix accented letters, ligature and kerning pairs, bold, italic, underline,
    // strike-out, right and centre alignment and wrapping, each of which changes where glyphs
    // land.
    const QString objects =
        memo("Left", 0, 0, 300, 24, "Monday 02/03/2026  08:15 – 12:30", R"(Font.Height="-13")") +
        memo("Right", 300, 0, 200, 24, "Größe 1.234,50 €", R"(Font.Height="-16" Font.Style="1" HAlign="haRight")") +
        memo("Centre", 0, 30, 500, 40, "fi ffl AVA Wo – centred, in italics",
             R"(Font.Height="-20" Font.Style="2" HAlign="haCenter" VAlign="vaCenter")") +
        memo("Wrapped", 520, 0, 120, 80, "A longer comment that wraps over several lines", R"(Font.Height="-12")") +
        memo("Underlined", 0, 72, 250, 18, "Underlined total", R"(Font.Height="-13" Font.Style="4")") +
        memo("Struck", 260, 72, 250, 18, "Struck out in red", R"(Font.Height="-13" Font.Style="8" Font.Color="255")");
    Report report;
    report.loadFromXml(fixtures::report(band("TfrxReportTitle", "Title", 0, 90, objects)));
    ASSERT_TRUE(report.prepare());
    const PreparedPage& page = report.prepared().pages.front();

    // The first ShapedTexts pass fills its memory and the second reuses it; both must match direct
    // painting pixel for pixel.
    const QImage afresh = paint(page, nullptr);
    ShapedTexts shaped;
    const QImage firstTime = paint(page, &shaped);
    const QImage fromMemory = paint(page, &shaped);

    // Without enough ink, two identical blank images would also pass the equality checks.
    EXPECT_GT(inkPixels(afresh), 500);
    EXPECT_EQ(differingPixels(afresh, firstTime), 0);
    EXPECT_EQ(differingPixels(afresh, fromMemory), 0);
}

TEST(ShapedTexts, TellFontsApartThatDrawTheSameText) {
    QImage image(400, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QImage expected = image;
    QFont small("DejaVu Sans");
    small.setPixelSize(12);
    QFont large = small;
    large.setPixelSize(30);
    // Both gathers run with the painter's font set to small, so the large text comes out right
    // only if the font argument chooses the glyphs, and one string in two fonts must not share one
    // shape.
    ShapedTexts shaped;
    {
        QPainter painter(&image);
        painter.setFont(small);
        shaped.gather(painter, QPointF(10, 30), "Same text", small);
        shaped.gather(painter, QPointF(10, 90), "Same text", large);
        shaped.drawGathered(painter);
    }
    {
        QPainter painter(&expected);
        painter.setFont(small);
        painter.drawText(QPointF(10, 30), "Same text");
        painter.setFont(large);
        painter.drawText(QPointF(10, 90), "Same text");
    }
    EXPECT_EQ(differingPixels(image, expected), 0);
}
