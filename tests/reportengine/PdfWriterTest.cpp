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
#include "reportengine/ReportPrinter.h"
#include "reportengine/ReportTemplate.h"

using namespace reportengine;

namespace {

const QSizeF kA4(210 * kUnitsPerMm, 297 * kUnitsPerMm);

QFont reportFont(const QString& family, int pixels = 13) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

Primitive text(const QString& words, const QPointF& baseline, const QFont& font = reportFont("Arial")) {
    Primitive p;
    p.kind = Primitive::Kind::Text;
    p.text = words;
    p.font = font;
    p.rect = QRectF(baseline.x(), baseline.y() - 12, 300, 16);
    p.lines.push_back(TextLine{words, baseline});
    return p;
}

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
QImage rendered(const QString& pdf, const QString& base, int dpi = 60) {
    const Output r = run("pdftoppm", {"-r", QString::number(dpi), "-gray", "-png", "-singlefile", pdf, base});
    EXPECT_TRUE(r.ok) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << "the viewer complains: " << r.err.toStdString();
    return QImage(base + ".png").convertToFormat(QImage::Format_Grayscale8);
}

double differingShare(const QImage& a, const QImage& b) {
    // A4 in whole points or in fractions: a pixel more or less at the edge.
    const QSize common = a.size().boundedTo(b.size());
    if (a.isNull() || (a.size() - common).width() > 1 || (a.size() - common).height() > 1) return 1.0;
    qint64 differing = 0;
    for (int y = 0; y < common.height(); ++y)
        for (int x = 0; x < common.width(); ++x)
            if (std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x])) > 96) ++differing;
    return double(differing) / double(common.width() * common.height());
}

bool hasTrueTypeOutlines(const QFont& font) { return !QRawFont::fromFont(font).fontTable("glyf").isEmpty(); }

class PdfWriterTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(PdfWriterTest, TextsReadBackAsWrittenWithLigaturesAccentsAndFallbackFaces) {
    const QStringList samples{"Office efficiency: fifty-five fluffy affairs", "Ærø, Ångström, Grüße, Łódź, Čapek",
                              "“Quoted” – €12.50 ‰ ½", "Staff room 日本語 Tokyo"};
    std::vector<Primitive> primitives;
    for (int i = 0; i < samples.size(); ++i) primitives.push_back(text(samples[i], QPointF(40, 60 + 30 * i)));
    exportPdf(onePage(primitives), path("texts.pdf"));
    const Output r = run("pdftotext", {path("texts.pdf"), "-"});
    ASSERT_TRUE(r.ok) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    for (const QString& sample : samples) {
        if (!QFontDatabase::families().contains("Droid Sans Fallback") && sample.contains("日")) continue;
        EXPECT_TRUE(r.out.contains(sample)) << sample.toStdString() << " in\n" << r.out.toStdString();
    }
    const Output fonts = run("pdffonts", {path("texts.pdf")});
    EXPECT_TRUE(fonts.out.contains("CID TrueType")) << fonts.out.toStdString();
    EXPECT_FALSE(run("pdfinfo", {path("texts.pdf")}).out.contains(QRegularExpression("Producer: +Qt")));
    EXPECT_FALSE(fonts.out.contains(QRegularExpression("Identity-H +no"))) << "every face is embedded";
}

// The file's own drawing against Qt's printer output of the same page, as a viewer shows both.
TEST_F(PdfWriterTest, LooksLikeThePrintedPage) {
    std::vector<Primitive> primitives;
    Primitive heading = text("Time audit", QPointF(40, 60), reportFont("Arial", 26));
    heading.font.setBold(true);
    heading.textColor = QColor(31, 56, 100);
    primitives.push_back(heading);
    Primitive banner = text("Date        In        Out        Hours", QPointF(50, 110));
    banner.rect = QRectF(40, 94, 640, 22);
    banner.fill = QColor(31, 56, 100);
    banner.textColor = Qt::white;
    primitives.push_back(banner);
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
    primitives.push_back(shape(Primitive::Kind::Rect, QRectF(40, 600, 200, 60), QColor(220, 230, 240), 2));
    primitives.push_back(shape(Primitive::Kind::RoundRect, QRectF(260, 600, 200, 60), QColor(200, 0, 0), 0));
    primitives.push_back(shape(Primitive::Kind::Ellipse, QRectF(480, 600, 200, 60), QColor(), 3));
    primitives.push_back(shape(Primitive::Kind::Line, QRectF(40, 700, 640, 0), QColor(), 3, Qt::DashLine));
    const PreparedReport report = onePage(primitives);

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
    EXPECT_FALSE(run("pdfinfo", {path("direct.pdf")}).out.contains(QRegularExpression("Producer: +Qt")));
}

TEST_F(PdfWriterTest, APictureDrawnOnEveryPageIsStoredOnce) {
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
        report.pages.push_back(PreparedPage{kA4, {picture, text(QString("Page %1").arg(i + 1), QPointF(40, 40))}, {}});
    }
    exportPdf(report, path("logo.pdf"));
    const Output list = run("pdfimages", {"-list", path("logo.pdf")});
    ASSERT_TRUE(list.ok) << list.err.toStdString();
    EXPECT_EQ(list.out.count(QRegularExpression("\\n +[0-9]+ +[0-9]+ image ")), 3) << list.out.toStdString();
    EXPECT_EQ(list.out.count(QRegularExpression("\\n +[0-9]+ +[0-9]+ smask ")), 3) << "the transparent part";
    EXPECT_EQ(QRegularExpression(" image +40 +20 +rgb +3 +8 +image +no +(\\d+) ").match(list.out).captured(1),
              QRegularExpression("\\n +3 +[0-9]+ image +40 +20 +rgb +3 +8 +image +no +(\\d+) ").match(list.out).captured(1))
        << "every page shows the same stored picture";
    const QImage page = rendered(path("logo.pdf"), path("logo"), 96);
    EXPECT_LT(qGray(page.pixel(250, 150)), 128) << "the opaque part";
    EXPECT_GT(qGray(page.pixel(110, 150)), 200) << "the transparent part shows the paper";
}

// What the file's own drawing does not cover goes through Qt's writer, texts and all.
TEST_F(PdfWriterTest, WhatTheFileCannotDrawItselfGoesThroughQtsWriter) {
    struct Case {
        const char* name;
        Primitive primitive;
    };
    Primitive tagged = text("", QPointF(40, 40));
    tagged.lines.clear();
    tagged.text = "Bold move";
    tagged.tagged.edit() = TaggedText{"<b>Bold</b> move", QPointF(40, 30), 300};
    Primitive faint = text("Faint words", QPointF(40, 40));
    faint.textColor = QColor(0, 0, 0, 100);
    std::vector<Case> cases{{"formatted", tagged},
                            {"translucent", faint}};
    const QFont type1 = reportFont("Nimbus Mono PS");
    if (QFontInfo(type1).family() == "Nimbus Mono PS" && !hasTrueTypeOutlines(type1))
        cases.push_back({"type1", text("Typewriter face", QPointF(40, 40), type1)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString(c.name) + ".pdf");
        exportPdf(onePage({c.primitive, text("Plain words", QPointF(40, 80))}), file);
        const Output r = run("pdftotext", {file, "-"});
        ASSERT_TRUE(r.ok);
        EXPECT_TRUE(r.out.contains(c.primitive.text)) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains("Plain words")) << r.out.toStdString();
        EXPECT_TRUE(run("pdfinfo", {file}).out.contains(QRegularExpression("Producer: +Qt")));
    }
}

TEST_F(PdfWriterTest, PagesKeepTheirOwnSizesAndTheTitleIsRecorded) {
    PreparedReport report = onePage({text("Portrait", QPointF(40, 40))});
    report.pages.push_back(PreparedPage{kA4.transposed(), {text("Landscape", QPointF(40, 40))}, {}});
    PdfOptions options;
    options.title = "Hours – December";
    exportPdf(report, path("sizes.pdf"), options);
    const Output info = run("pdfinfo", {"-f", "1", "-l", "2", path("sizes.pdf")});
    ASSERT_TRUE(info.ok) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains(QRegularExpression("Page +1 size: +595\\.\\d* x 841\\.\\d* pts"))) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QRegularExpression("Page +2 size: +841\\.\\d* x 595\\.\\d* pts"))) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QRegularExpression("Title: +Hours – December"))) << info.out.toStdString();
    EXPECT_TRUE(info.err.isEmpty()) << info.err.toStdString();
}
