/*
 * Checks the board printout on landscape A4 with 10 mm margins by searching each prepared page for
 * its text, image, box, frame and line primitives. These prove that the heading repeats, the
 * column header stands once, each row lands on one page and a wide board scales to fit. A PDF
 * printout is read back with pdfinfo and pdftotext. The preview window is compared with the
 * printout page by page, then driven through its navigation and zoom controls.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "BoardSample.h"
#include "board/BoardPrintout.h"
#include "board/ui/BoardPreview.h"
#include "board/ui/BoardPrinter.h"
#include "reportengine/PagePainter.h"
#include "reportengine/ui/ReportPreview.h"

using reportengine::Primitive;

namespace {
const QPageLayout A4Landscape(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                              QPageLayout::Millimeter);

// The widths the board view gives its columns, time and date wide enough for their texts.
BoardPrintGrid gridFor(const BoardModel& model, int slotWidth = 32) {
    BoardPrintGrid grid;
    for (int col = 0; col < model.columnCount(); ++col) {
        // Columns from the time-left column on form the wide tail; with the sample's layout that
        // is columns 13 to 15.
        const bool tail = col >= model.layout().TimeLeftCol();
        // The name column takes 133 and the comment column 151, tested before the tail rule that
        // would also match it. Time left and date take 110 each, and each slot takes slotWidth, so
        // the sample's ten slots at 32 add 320.
        grid.columnWidths << (col == 0 ? 133 : col == model.layout().CommentCol() ? 151 : tail ? 110 : slotWidth);
    }
    grid.rowHeight = 24;
    grid.pin = BoardPinPicture();
    return grid;
}

// Keeps drawing order, which is what lets the collected names be compared with the model's row
// order.
QStringList textsOf(const reportengine::PreparedPage& page) {
    QStringList texts;
    for (const Primitive& p : page.primitives)
        if (p.kind == Primitive::Kind::Text && !p.text.isEmpty()) texts << p.text;
    return texts;
}

int countOf(const reportengine::PreparedPage& page, Primitive::Kind kind) {
    return int(std::count_if(page.primitives.begin(), page.primitives.end(),
                             [kind](const Primitive& p) { return p.kind == kind; }));
}

// Gives an empty text when the program cannot start, runs past 60 s or exits non-zero, so a
// missing tool shows up as an empty result.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Paints a prepared page on a white image of its own size, so two pages can be compared pixel by
// pixel.
QImage rendered(const reportengine::PreparedPage& page) {
    QImage image(page.size.toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    reportengine::paintPage(painter, page);
    return image;
}
}  // namespace

TEST(BoardPrinterTest, TheHeaderStandsOnceAndEveryRowOnExactlyOnePage) {
    BoardSample sample;
    // Seventy rows make the printout run to several pages; the test asserts at least three.
    sample.model.setRows(BoardSample::many(70));
    BoardPrintGrid grid = gridFor(sample.model);
    grid.folderName = "Office";
    grid.printed = QDateTime(QDate(2026, 12, 13), QTime(14, 5, 31));
    const QLocale saved;
    // The C locale holds only while the printout is built, so the printed timestamp has the form
    // the heading check expects whatever the machine's locale.
    QLocale::setDefault(QLocale::c());
    const reportengine::PreparedReport printout = BoardPrintout(sample.model, grid, PaperOf(A4Landscape));
    QLocale::setDefault(saved);
    ASSERT_GE(printout.pages.size(), 3u);

    QStringList names;
    int pictures = 0, emptyBoxes = 0;
    for (size_t i = 0; i < printout.pages.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& page = printout.pages[i];
        EXPECT_GT(page.size.width(), page.size.height()) << "landscape";
        const QStringList texts = textsOf(page);
        // The column header's texts stand on the first page only; later pages carry the page
        // heading but no header row.
        EXPECT_EQ(texts.contains("Time left"), i == 0);
        EXPECT_EQ(texts.contains("Comments"), i == 0);
        for (const QString& text : texts)
            if (text.startsWith("Person ")) names << text;
        pictures += countOf(page, Primitive::Kind::Image);
        emptyBoxes += countOf(page, Primitive::Kind::RoundRect);
        // One frame around the table, no other lines.
        EXPECT_EQ(countOf(page, Primitive::Kind::Rect), 1);
        EXPECT_EQ(countOf(page, Primitive::Kind::Line), 0);
        // No primitive draws frame sides of its own, so no cell borders print.
        for (const Primitive& p : page.primitives) EXPECT_EQ(p.frameSides, 0);
        // From the top-left margin, inside the paper.
        const auto frame = std::find_if(page.primitives.begin(), page.primitives.end(),
                                        [](const Primitive& p) { return p.kind == Primitive::Kind::Rect; });
        // The frame starts at the left margin, 10 mm at 96 per inch, about 37.8.
        EXPECT_NEAR(frame->rect.left(), 10 * 96 / 25.4, 0.01);
        EXPECT_GT(frame->rect.top(), 10 * 96 / 25.4 + 40) << "below the page's heading";
        // Within 1.0 of the right margin means the table spans the whole printable width.
        EXPECT_NEAR(frame->rect.right(), page.size.width() - 10 * 96 / 25.4, 1.0) << "the page's width filled";
        for (const Primitive& p : page.primitives) EXPECT_LE(p.rect.right(), frame->rect.right() + 0.01);
        // Every page is headed: the title, the data folder and when, page N of M.
        EXPECT_TRUE(texts.contains("Presenzo — who is in"));
        // The seconds of the printed time are dropped: 14:05:31 prints as 14:05.
        EXPECT_TRUE(texts.contains("Office · printed 2026-12-13 14:05"));
        // Page numbers count from 1, so index i is page i + 1 of the total.
        EXPECT_TRUE(texts.contains(QString("Page %1 of %2").arg(i + 1).arg(printout.pages.size())));
        EXPECT_LE(frame->rect.bottom(), page.size.height() - 10 * 96 / 25.4 + 0.01);
    }
    QStringList expected;
    for (const BoardRow& row : sample.model.rows()) expected << row.Name;
    // The names gathered over all pages equal the model's rows in order, so no row is repeated,
    // lost or reordered at a page break.
    EXPECT_EQ(names, expected);
    // Each row ticks In or Out; every out row also ticks a slot. The other boxes print empty.
    const int outRows = 70 / 3;
    // Seventy In-or-Out ticks plus one slot tick for each of the 23 out rows (70 / 3 rounded down)
    // give 93 pictures.
    EXPECT_EQ(pictures, 70 + outRows);
    // Each row has 12 boxes: In, Out and ten slots. That makes 840 boxes; minus the 93 ticked
    // leaves 747 drawn empty as rounded rectangles.
    EXPECT_EQ(emptyBoxes, 70 * 12 - pictures);
}

TEST(BoardPrinterTest, DataCellsAreArialAndHeaderCellsMsSansSerifAtThirteenPixels) {
    BoardSample sample;
    sample.model.setRows({BoardSample::out("Bruno", 1)});
    const auto printout = BoardPrintout(sample.model, gridFor(sample.model), PaperOf(A4Landscape));
    ASSERT_EQ(printout.pages.size(), 1u);
    const auto& primitives = printout.pages[0].primitives;
    const int columns = sample.model.columnCount();
    ASSERT_GT(int(primitives.size()), columns);
    int dataTexts = 0;
    for (int i = 0; i < int(primitives.size()); ++i) {
        const Primitive& p = primitives[size_t(i)];
        if (p.kind != Primitive::Kind::Text) continue;
        // primitives[0] is taken as the table's top.
        if (p.rect.top() < primitives[0].rect.top()) continue;  // the page's heading, above the table
        SCOPED_TRACE(p.text.toStdString());
        // The first columns-many primitives are the header cells, one per column, drawn before any
        // data cell.
        const bool header = i < columns;
        EXPECT_EQ(p.font.pixelSize(), 13);
        EXPECT_EQ(p.font.family(), header ? "MS Sans Serif" : "Arial");
        if (!header && !p.text.isEmpty()) ++dataTexts;
    }
    EXPECT_EQ(dataTexts, 4);  // name, time left, date and comment
    // Index 13 holds the time-left column's header, which shows that header primitives follow
    // column order.
    EXPECT_EQ(primitives[13].text, "Time left");
}

TEST(BoardPrinterTest, ABoardWiderThanThePaperIsScaledToItsWidth) {
    BoardSample sample;
    // At 10-minute slots the grid from gridFor is far wider than the roughly 1047 units between
    // the A4 landscape margins.
    sample.model.setLayout(SlotLayout(QTime(8, 0), QTime(17, 0), 10), true);  // 60 slot columns
    sample.model.setRows(BoardSample::many(5));
    const BoardPaper paper = PaperOf(A4Landscape);
    const auto printout = BoardPrintout(sample.model, gridFor(sample.model), paper);
    ASSERT_EQ(printout.pages.size(), 1u);
    const auto& page = printout.pages[0];
    const auto frame = std::find_if(page.primitives.begin(), page.primitives.end(),
                                    [](const Primitive& p) { return p.kind == Primitive::Kind::Rect; });
    // Scaling keeps the whole table on the page: the frame ends at the right margin within 0.5 and
    // nothing crosses it.
    EXPECT_NEAR(frame->rect.right(), paper.size.width() - paper.margins.right(), 0.5);
    for (const Primitive& p : page.primitives) EXPECT_LE(p.rect.right(), frame->rect.right() + 0.01);
    // The comments column is the last one, so finding its header shows that no column was cut off.
    EXPECT_TRUE(textsOf(page).contains("Comments"));
}

TEST(BoardPrinterTest, APdfPrintoutReadsBackWithTheHeaderOnTheFirstPageOnly) {
    BoardSample sample;
    QList<BoardRow> rows = BoardSample::many(45);
    // A name with <, > and & checks that markup characters reach the PDF as plain text. This row
    // is out, with a comment and a return date.
    rows[4] = BoardSample::out("Zed <Tester> & Co", 99, "Back after lunch");
    sample.model.setRows(rows);
    QTemporaryDir folder;
    const QString pdf = folder.filePath("board.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        // No orientation is set here, so the landscape check below relies on what
        // PrepareBoardPrinter and PrintBoard do to the printer.
        PrepareBoardPrinter(printer);
        PrintBoard(sample.model, gridFor(sample.model), printer);
    }
    const QString info = run("pdfinfo", {pdf});
    // An empty result means pdfinfo is missing or failed, so the test stops here.
    ASSERT_FALSE(info.isEmpty()) << "pdfinfo (poppler-utils) is needed";
    // A missing "Pages:" line yields 0 and fails the next assertion.
    const auto pages = QRegularExpression(R"(Pages:\s+(\d+))").match(info).captured(1).toInt();
    ASSERT_GE(pages, 2);
    const auto size = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+))").match(info);
    // A page width above its height in the reported size means the PDF is landscape.
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble()) << info.toStdString();

    QString all;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const QString text =
            run("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
        // pdftotext extracts one page at a time, which ties the header texts to page 1 alone.
        EXPECT_EQ(text.contains("Time left"), page == 1);
        EXPECT_EQ(text.contains("Date to return"), page == 1);
        all += text;
    }
    // Each name appears exactly once over all pages; at 45 rows every name has three digits, so
    // none can match inside another.
    for (const BoardRow& row : sample.model.rows()) EXPECT_EQ(all.count(row.Name), 1) << row.Name.toStdString();
    EXPECT_TRUE(all.contains("Back after lunch"));
    // The date is formatted by the model's own DateText, so the check does not depend on that
    // format.
    EXPECT_TRUE(all.contains(BoardModel::DateText(QDate(2026, 3, 12))));
}

TEST(BoardPrinterTest, ThePreviewShowsThePrintoutsPagesWithNavigationAndZoom) {
    BoardSample sample;
    sample.model.setRows(BoardSample::many(70));
    const auto printout = BoardPrintout(sample.model, gridFor(sample.model), PaperOf(A4Landscape));
    const auto window = BoardPreviewWindow(printout);
    reportengine::ReportPreview& preview = *window;
    preview.resize(900, 700);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    EXPECT_EQ(preview.windowTitle(), "Print preview");
    EXPECT_EQ(preview.objectName(), "frmPreview");
    ASSERT_EQ(preview.pageCount(), int(printout.pages.size()));
    // Each preview page must render to the same pixels as the matching printout page.
    for (size_t i = 0; i < printout.pages.size(); ++i)
        EXPECT_EQ(rendered(preview.report().pages[i]), rendered(printout.pages[i])) << i;

    auto* next = preview.findChild<QAction*>("actNext");
    auto* last = preview.findChild<QAction*>("actLast");
    auto* first = preview.findChild<QAction*>("actFirst");
    auto* page = preview.findChild<QSpinBox*>("spnPage");
    ASSERT_TRUE(next && last && first && page);
    EXPECT_EQ(preview.currentPage(), 1);
    // On page 1 the first-page action is disabled; on the last page the next action is.
    EXPECT_FALSE(first->isEnabled());
    next->trigger();
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_EQ(page->value(), 2);
    last->trigger();
    EXPECT_EQ(preview.currentPage(), preview.pageCount());
    EXPECT_FALSE(next->isEnabled());
    page->setValue(1);
    EXPECT_EQ(preview.currentPage(), 1);
    // Page Down on the window advances one page, like the next action.
    QTest::keyClick(&preview, Qt::Key_PageDown);
    EXPECT_EQ(preview.currentPage(), 2);

    auto* zoom = preview.findChild<QComboBox*>("cboZoom");
    ASSERT_TRUE(zoom);
    EXPECT_EQ(zoom->currentText(), "Whole page");
    const double whole = preview.scale();
    // Whole page fits the page inside the 900 by 700 window in both directions.
    EXPECT_LT(whole * printout.pages[0].size.width(), 900);
    EXPECT_LT(whole * printout.pages[0].size.height(), 700);
    zoom->setCurrentIndex(zoom->findText("200%"));
    EXPECT_GT(preview.scale(), whole * 2);
    zoom->setCurrentIndex(zoom->findText("Whole page"));
    preview.resize(600, 500);
    // The short wait lets the resize be handled, after which the whole-page scale is worked out
    // again for the smaller window.
    QTest::qWait(50);
    EXPECT_LT(preview.scale(), whole) << "the page is drawn to the window's new size";
}
