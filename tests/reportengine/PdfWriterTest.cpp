/*
 * Checks the PDF writer by exporting small reports with exportPdf and reading the files back with
 * the command-line tools pdftotext, pdffonts, pdfinfo, pdfimages and pdftoppm, each run through
 * run(). Helpers build text and shape primitives and wrap them in a one-page A4 report. rendered()
 * turns a file into a grey or colour image, and differingShare() compares two such images pixel by
 * pixel. Each test gets a fresh temporary directory from the fixture. Files are read back later in
 * the same test, so each export must come before the tool runs that inspect its file.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "reportengine/Exporters.h"
#include "reportengine/PagePainter.h"
#include "reportengine/ReportTemplate.h"
#include "reportengine/ui/ReportPrinter.h"

using namespace reportengine;

namespace {

// Page size in report units, so its size in points depends on kUnitsPerMm; the last test expects
// it to come out as about 595 by 841 points.
const QSizeF kA4(210 * kUnitsPerMm, 297 * kUnitsPerMm);

QFont reportFont(const QString& family, int pixels = 13) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Builds a one-line text primitive whose single TextLine sits on the baseline. The rect starts 12
// units above the baseline and is 300 by 16, so baseline (40, 60) gives rect (40, 48, 300, 16).
// Tests that want a background or frame overwrite rect afterwards.
Primitive text(const QString& words, const QPointF& baseline, const QFont& font = reportFont("Arial")) {
    Primitive p;
    p.kind = Primitive::Kind::Text;
    p.text = words;
    p.font = font;
    p.rect = QRectF(baseline.x(), baseline.y() - 12, 300, 16);
    p.lines.push_back(TextLine{words, baseline});
    return p;
}

// Every shape gets a dark blue stroke and radius 8. Callers pass an invalid QColor() as fill for
// shapes drawn as outlines, and stroke width 0 for the red rounded box.
Primitive shape(Primitive::Kind kind, const QRectF& rect, const QColor& fill, double strokeWidth = 1.0,
                Qt::PenStyle style = Qt::SolidLine) {
    Primitive p;
    p.kind = kind;
    p.rect = rect;
    p.fill = fill;
    p.stroke = QColor(0, 0, 128);
    p.strokeWidth = strokeWidth;
    p.strokeStyle = style;
    p.radius = 8;
    return p;
}

// The third PreparedPage member is left empty.
PreparedReport onePage(std::vector<Primitive> primitives) {
    PreparedReport report;
    report.title = "Checks";
    report.pages.push_back(PreparedPage{kA4, std::move(primitives), {}});
    return report;
}

struct Output {
    QString out, err;
    bool ok = false;
};

// Waits up to 30 seconds. ok is true only if the program finished in time, exited normally and
// returned 0; a program that cannot start leaves ok false. Both streams are read after the wait.
Output run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    Output r;
    r.ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The file as a picture, as a viewer shows it.
QImage rendered(const QString& pdf, const QString& base, int dpi = 60, bool gray = true) {
    // -singlefile makes pdftoppm write base.png without a page suffix. The stderr check makes any
    // warning from the viewer a failure, not just a non-zero exit.
    QStringList arguments{"-r", QString::number(dpi), "-png", "-singlefile", pdf, base};
    if (gray) arguments.prepend("-gray");
    const Output r = run("pdftoppm", arguments);
    EXPECT_TRUE(r.ok) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << "the viewer complains: " << r.err.toStdString();
    const QImage image(base + ".png");
    // Grey renderings become Grayscale8, which differingShare reads as one byte per pixel through
    // constScanLine. Colour ones become RGB32 for the pixelColor checks.
    return gray ? image.convertToFormat(QImage::Format_Grayscale8) : image.convertToFormat(QImage::Format_RGB32);
}

double differingShare(const QImage& a, const QImage& b) {
    // A4 in whole points or in fractions: a pixel more or less at the edge.
    const QSize common = a.size().boundedTo(b.size());
    // Returns 1.0, meaning everything differs, when a is null or exceeds the common size by more
    // than one pixel in width or height.
    if (a.isNull() || (a.size() - common).width() > 1 || (a.size() - common).height() > 1) return 1.0;
    qint64 differing = 0;
    for (int y = 0; y < common.height(); ++y)
        for (int x = 0; x < common.width(); ++x)
            if (std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x])) > 96) ++differing;
    return double(differing) / double(common.width() * common.height());
}

// The faces pdffonts lists, without their subset prefix; a face not embedded as a subset is
// listed as "not-embedded-subset:<name>".
QStringList embeddedFaces(const QString& pdf) {
    QStringList faces;
    const Output r = run("pdffonts", {pdf});
    // mid(2) skips the two header lines of pdffonts. Rows with fewer than six columns after
    // whitespace is collapsed, such as the trailing empty line, are skipped.
    for (const QString& line : r.out.split('\n').mid(2)) {
        const QStringList columns = line.simplified().split(' ');
        if (columns.size() < 6) continue;
        QString name = columns.front();
        // A subset face is named with six capital letters and a plus. Without a plus, indexOf
        // gives -1 and mid(0) keeps the whole name.
        const bool subset = name.contains(QRegularExpression("^[A-Z]{6}\\+"));
        name = name.mid(name.indexOf('+') + 1);
        // Embedded here means the row ends with yes in the emb, sub and uni columns, followed by
        // the object number and generation.
        const bool embedded = line.contains(QRegularExpression(" yes +yes +yes +\\d+ +\\d+ *$"));
        faces << (subset && embedded ? name : "not-embedded-subset:" + name);
    }
    return faces;
}

QString producer(const QString& pdf) {
    // A file without a Producer line yields "none", so two such files compare equal.
    const QRegularExpressionMatch m = QRegularExpression("Producer: +([^\n]*)").match(run("pdfinfo", {pdf}).out);
    return m.hasMatch() ? m.captured(1) : QString("none");
}

template <typename Test>
bool anyPixel(const QImage& image, const QRect& area, Test test) {
    // right() and bottom() are inclusive, so QRect(100, 20, 120, 20) covers x 100..219 and y
    // 20..39. The scan stops at the first pixel that passes.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixelColor(x, y))) return true;
    return false;
}

class PdfWriterTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    // Each test gets its own directory, removed together with the fixture.
    QTemporaryDir dir;
};

}  // namespace

// Every face of a file embedded as a subset (the fonts named in fonts.conf: DejaVu Sans for
// "Arial", IPA Gothic for Japanese, Nimbus Sans with CFF outlines); the texts read back as written.
TEST_F(PdfWriterTest, TextsReadBackAsWrittenWithLigaturesAccentsAndFallbackFaces) {
    // Covers ligature pairs (ffi, fl, ff), accented Latin letters, typographic quotes and symbols,
    // and Japanese text that needs a fallback face.
    const QStringList samples{"Office efficiency: fifty-five fluffy affairs", "Ærø, Ångström, Grüße, Łódź, Čapek",
                              "“Quoted” – €12.50 ‰ ½", "Staff room 日本語 Tokyo", "山田 太郎 signed in"};
    // The Nimbus file's producer is compared with that of Arial.pdf, which the first pass writes,
    // so Arial must come first.
    for (const QString& family : {QString("Arial"), QString("Nimbus Sans")}) {
        SCOPED_TRACE(family.toStdString());
        std::vector<Primitive> primitives;
        for (int i = 0; i < samples.size(); ++i)
            primitives.push_back(text(samples[i], QPointF(40, 60 + 30 * i), reportFont(family)));
        const QString file = path(family + ".pdf");
        exportPdf(onePage(primitives), file);
        const Output r = run("pdftotext", {file, "-"});
        ASSERT_TRUE(r.ok) << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        for (const QString& sample : samples)
            EXPECT_TRUE(r.out.contains(sample)) << sample.toStdString() << " in\n" << r.out.toStdString();
        const QStringList faces = embeddedFaces(file);
        EXPECT_TRUE(faces.contains(family == "Arial" ? "DejaVuSans" : "NimbusSans-Regular")) << faces.join(' ').toStdString();
        EXPECT_TRUE(faces.contains("IPAGothic")) << faces.join(' ').toStdString();
        EXPECT_EQ(producer(file), producer(path("Arial.pdf")));
    }
    // The outline kinds differ by face: a CID CFF face (Type 0C) for Nimbus Sans and a CID
    // TrueType face for Arial.
    EXPECT_TRUE(run("pdffonts", {path("Nimbus Sans.pdf")}).out.contains("CID Type 0C"));
    EXPECT_TRUE(run("pdffonts", {path("Arial.pdf")}).out.contains("CID TrueType"));
    EXPECT_FALSE(producer(path("Arial.pdf")).contains("Qt"));
}

// A face with Type 1 outlines has no font tables: its texts are still texts in an embedded face,
// not the outlines of their glyphs (which made the 100,000-interval report a 540 MB file).
TEST_F(PdfWriterTest, ATypeOneFaceIsEmbeddedAndItsTextsStayTexts) {
    const QString sample = "Staff room: Ærø, Grüße, fifty-five affairs";
    std::vector<Primitive> primitives;
    // Forty identical lines. pdftotext must find the sample exactly forty times, so no line may be
    // lost or split.
    for (int i = 0; i < 40; ++i) primitives.push_back(text(sample, QPointF(40, 40 + 20 * i), reportFont("P052")));
    const QString file = path("P052.pdf");
    exportPdf(onePage(primitives), file);
    const Output r = run("pdftotext", {file, "-"});
    ASSERT_TRUE(r.ok) << r.err.toStdString();
    EXPECT_EQ(r.out.count(sample), 40) << r.out.toStdString();
    // The sample holds no Japanese, so P052-Roman must be the only face listed.
    EXPECT_EQ(embeddedFaces(file), QStringList{"P052-Roman"});
    // About 1000 bytes per line at most.
    EXPECT_LT(QFileInfo(file).size(), 40000) << "forty lines of text, not forty lines of outlines";
}

// The file's own drawing against Qt's printer output of the same page, as a viewer shows both.
TEST_F(PdfWriterTest, LooksLikeThePrintedPage) {
    std::vector<Primitive> primitives;
    Primitive heading = text("Time audit", QPointF(40, 60), reportFont("Arial", 26));
    heading.font.setBold(true);
    heading.textColor = QColor(31, 56, 100);
    primitives.push_back(heading);
    // Banner: white text over a dark blue 640 by 22 rect.
    Primitive banner = text("Date        In        Out        Hours", QPointF(50, 110));
    banner.rect = QRectF(40, 94, 640, 22);
    banner.fill = QColor(31, 56, 100);
    banner.textColor = Qt::white;
    primitives.push_back(banner);
    // Twenty rows 22 units apart, each with only a light grey bottom frame. Row 0 has rect y 126
    // and baseline 140; row 19 has 544 and 558.
    for (int row = 0; row < 20; ++row) {
        Primitive cell = text(QString("Mon %1 Feb 2024    08:%2    12:%3    4.%4").arg(row + 1).arg(10 + row).arg(30 + row).arg(row),
                              QPointF(50, 140 + 22 * row));
        cell.rect = QRectF(40, 126 + 22 * row, 640, 22);
        cell.frameSides = Frame::Bottom;
        cell.stroke = QColor(192, 192, 192);
        primitives.push_back(cell);
    }
    QFont underlined = reportFont("Arial", 16), struckOut = reportFont("Arial", 16);
    underlined.setUnderline(true);
    struckOut.setStrikeOut(true);
    primitives.push_back(text("Underlined words", QPointF(40, 760), underlined));
    primitives.push_back(text("Struck-out words", QPointF(300, 760), struckOut));
    // The lines are cleared so the content comes from tagged rich text, with bold, italic,
    // underline and strike-out runs at (40, 800) and width 500. text holds the same words
    // unformatted.
    Primitive formatted = text("", QPointF(40, 820));
    formatted.lines.clear();
    formatted.text = "Total hours 40.5 checked";
    formatted.font = reportFont("Arial", 18);
    formatted.tagged.edit() = TaggedText{"<b>Total</b> <i>hours</i> <u>40.5</u> <s>checked</s>", QPointF(40, 800), 500};
    primitives.push_back(formatted);
    // A bordered light fill, a red rounded box with stroke width 0, an unfilled ellipse and a
    // dashed line of zero height.
    primitives.push_back(shape(Primitive::Kind::Rect, QRectF(40, 600, 200, 60), QColor(220, 230, 240), 2));
    primitives.push_back(shape(Primitive::Kind::RoundRect, QRectF(260, 600, 200, 60), QColor(200, 0, 0), 0));
    primitives.push_back(shape(Primitive::Kind::Ellipse, QRectF(480, 600, 200, 60), QColor(), 3));
    primitives.push_back(shape(Primitive::Kind::Line, QRectF(40, 700, 640, 0), QColor(), 3, Qt::DashLine));
    const PreparedReport report = onePage(primitives);

    // The same report goes to exportPdf and, through printPages, to a high-resolution QPrinter
    // writing PDF. Both are rendered grey at 60 dpi, and at most 0.2% of pixels may differ.
    exportPdf(report, path("direct.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("printed.pdf"));
    printPages(report, printer);

    const QImage direct = rendered(path("direct.pdf"), path("direct"));
    const QImage printed = rendered(path("printed.pdf"), path("printed"));
    ASSERT_FALSE(direct.isNull());
    EXPECT_LT(differingShare(direct, printed), 0.002);
    // The red rounded box is there, filled.
    EXPECT_LT(qGray(direct.pixel(direct.width() * 360 / 794, direct.height() * 630 / 1123)), 128);
    EXPECT_FALSE(producer(path("direct.pdf")).contains("Qt"));
}

TEST_F(PdfWriterTest, APictureDrawnOnEveryPageIsStoredOnce) {
    // A 40 by 20 red picture whose left ten columns are fully transparent, so the file needs a
    // soft mask as well as the colour image.
    QImage logo(40, 20, QImage::Format_ARGB32);
    logo.fill(QColor(255, 0, 0));
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 20; ++y) logo.setPixelColor(x, y, QColor(0, 0, 0, 0));
    PreparedReport report;
    for (int i = 0; i < 3; ++i) {
        Primitive picture;
        picture.kind = Primitive::Kind::Image;
        picture.rect = QRectF(100, 100, 200, 100);
        picture.image.edit() = logo;
        // All three pages draw the same QImage in the same rect, each next to its own label.
        report.pages.push_back(PreparedPage{kA4, {picture, text(QString("Page %1").arg(i + 1), QPointF(40, 40))}, {}});
    }
    exportPdf(report, path("logo.pdf"));
    const Output list = run("pdfimages", {"-list", path("logo.pdf")});
    ASSERT_TRUE(list.ok) << list.err.toStdString();
    // Three image rows and three smask rows, one of each per page. The object number of the first
    // image row must equal that of page 3's row.
    EXPECT_EQ(list.out.count(QRegularExpression("\\n +[0-9]+ +[0-9]+ image ")), 3) << list.out.toStdString();
    EXPECT_EQ(list.out.count(QRegularExpression("\\n +[0-9]+ +[0-9]+ smask ")), 3) << "the transparent part";
    EXPECT_EQ(QRegularExpression(" image +40 +20 +rgb +3 +8 +image +no +(\\d+) ").match(list.out).captured(1),
              QRegularExpression("\\n +3 +[0-9]+ image +40 +20 +rgb +3 +8 +image +no +(\\d+) ").match(list.out).captured(1))
        << "every page shows the same stored picture";
    // At 96 dpi, 250,150 should fall in the opaque red part, which gives qGray 87. 110,150 should
    // fall in the transparent strip, which must show white paper.
    const QImage page = rendered(path("logo.pdf"), path("logo"), 96);
    EXPECT_LT(qGray(page.pixel(250, 150)), 128) << "the opaque part";
    EXPECT_GT(qGray(page.pixel(110, 150)), 200) << "the transparent part shows the paper";
}

// Formatted texts, translucent colours and faces of every kind go through the one writer, texts and
// all: the producer is the same whatever a page holds.
TEST_F(PdfWriterTest, EveryPageGoesThroughTheSameWriter) {
    // name labels the file and the trace. pdftotext must find the primitive's text.
    struct Case {
        const char* name;
        Primitive primitive;
    };
    Primitive tagged = text("", QPointF(40, 40));
    tagged.lines.clear();
    tagged.text = "Bold move in red";
    tagged.tagged.edit() = TaggedText{"<b>Bold</b> move <font color=\"#ff0000\">in red</font>", QPointF(40, 30), 300};
    Primitive faint = text("Faint words", QPointF(40, 40));
    // Alpha 100 of 255 turns black text grey. The check below wants no pixel with lightness under
    // 64, but some pixel under 200.
    faint.textColor = QColor(0, 0, 0, 100);
    // Blue at alpha 60 over white. Its text is "Plain words", which the second primitive on each
    // page also holds.
    Primitive veiled = shape(Primitive::Kind::Rect, QRectF(30, 20, 200, 40), QColor(0, 0, 255, 60));
    veiled.text = "Plain words";
    const std::vector<Case> cases{{"formatted", tagged},
                                  {"translucent", faint},
                                  {"veiled", veiled},
                                  {"cff", text("Nimbus face", QPointF(40, 40), reportFont("Nimbus Sans"))}};
    // plain.pdf holds only plain text and is the producer reference for every case.
    exportPdf(onePage({text("Plain words", QPointF(40, 80))}), path("plain.pdf"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString(c.name) + ".pdf");
        exportPdf(onePage({c.primitive, text("Plain words", QPointF(40, 80))}), file);
        const Output r = run("pdftotext", {file, "-"});
        ASSERT_TRUE(r.ok);
        EXPECT_TRUE(r.out.contains(c.primitive.text)) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains("Plain words")) << r.out.toStdString();
        EXPECT_EQ(producer(file), producer(path("plain.pdf")));
        // A row with no in both the emb and sub columns would be a face that is neither embedded
        // nor a subset.
        EXPECT_FALSE(run("pdffonts", {file}).out.contains(QRegularExpression(" no +no +"))) << "every face is embedded";
    }
    // The red words are red, the translucent ones grey, the veil a light blue.
    const QImage formatted = QImage(rendered(path("formatted.pdf"), path("formatted"), 96, false));
    const QImage faintPage = QImage(rendered(path("translucent.pdf"), path("translucent"), 96, false));
    const QImage veiledPage = QImage(rendered(path("veiled.pdf"), path("veiled"), 96, false));
    EXPECT_TRUE(anyPixel(formatted, QRect(100, 20, 120, 20), [](QColor c) { return c.red() > 200 && c.green() < 80; }));
    EXPECT_FALSE(anyPixel(faintPage, QRect(40, 25, 150, 20), [](QColor c) { return c.lightness() < 64; }));
    EXPECT_TRUE(anyPixel(faintPage, QRect(40, 25, 150, 20), [](QColor c) { return c.lightness() < 200; }));
    // Blue at alpha 60 blended over white leaves red at about 255 - 60 = 195, inside the 150..230
    // window.
    EXPECT_TRUE(anyPixel(veiledPage, QRect(200, 25, 20, 20), [](QColor c) {
        return c.blue() > 240 && c.red() > 150 && c.red() < 230;
    }));
}

TEST_F(PdfWriterTest, PagesKeepTheirOwnSizesAndTheTitleIsRecorded) {
    PreparedReport report = onePage({text("Portrait", QPointF(40, 40))});
    // Transposing the size makes the second page landscape.
    report.pages.push_back(PreparedPage{kA4.transposed(), {text("Landscape", QPointF(40, 40))}, {}});
    PdfOptions options;
    // pdfinfo must report this title, with its en dash, while the report's own title stays
    // "Checks".
    options.title = "Hours – December";
    exportPdf(report, path("sizes.pdf"), options);
    // -f 1 -l 2 makes pdfinfo list the sizes of both pages. A4 is 210 by 297 mm times 72/25.4,
    // about 595.3 by 841.9 points.
    const Output info = run("pdfinfo", {"-f", "1", "-l", "2", path("sizes.pdf")});
    ASSERT_TRUE(info.ok) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains(QRegularExpression("Page +1 size: +595\\.\\d* x 841\\.\\d* pts"))) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QRegularExpression("Page +2 size: +841\\.\\d* x 595\\.\\d* pts"))) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QRegularExpression("Title: +Hours – December"))) << info.out.toStdString();
    EXPECT_TRUE(info.err.isEmpty()) << info.err.toStdString();
}
