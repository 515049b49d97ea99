/*
 * Exercises the report preview window, the dialog-driven printer and the progress-driven preview
 * against a three-page prepared report. A test that needs dialogs first creates a
 * ScriptedReportUi, which installs itself as the engine's dialog handler for that test's lifetime
 * and answers file and printer dialogs from its public fields. PDF output is read back through the
 * external pdftotext tool, so those checks depend on it being installed. Widgets are found by
 * object name, and toolbar commands run by triggering named QActions.
 */
#include <gtest/gtest.h>

#include <QScrollArea>

#include <QTimer>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "ReportFixtures.h"
#include "reportengine/Report.h"
#include "reportengine/ui/PageView.h"
#include "reportengine/ui/ReportPreview.h"
#include "reportengine/ui/ReportPrinter.h"
#include "reportengine/ui/ReportProgress.h"
#include "reportengine/ui/ReportUi.h"

using namespace reportengine;
using fixtures::band;
using fixtures::memo;

namespace {

// Scripted answers for the engine's dialogs; records the messages it was asked to show.
class ScriptedReportUi : public ReportUi {
public:
    // Registering in the constructor and clearing in the destructor limits the handler to one
    // test, so it must be created before any action that asks for a dialog.
    ScriptedReportUi() { setReportUi(this); }
    ~ScriptedReportUi() override { setReportUi(nullptr); }

    // Every caption asked for is recorded, and nextFileName is returned as it stands, including an
    // empty string.
    QString saveFileName(QWidget*, const QString& caption, const QString&, const QString&) override {
        captions << caption;
        return nextFileName;
    }
    void message(QWidget*, const QString& caption, const QString& text) override { messages << caption + ": " + text; }
    // An empty printTo makes this return false, as for a dismissed dialog; otherwise output goes
    // to a PDF file, limited to rangeFrom..rangeTo only when rangeFrom is positive, so 0 leaves
    // every page to print.
    bool choosePrinter(QWidget*, QPrinter& printer, int pageCount) override {
        lastPageCount = pageCount;
        if (printTo.isEmpty()) return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printTo);
        if (rangeFrom > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(rangeFrom, rangeTo);
        }
        return true;
    }

    QString nextFileName;
    QString printTo;
    int rangeFrom = 0, rangeTo = 0, lastPageCount = 0;
    QStringList captions, messages;
};

// The data source is static, so it lasts for the whole test program, and the rowCount check fills
// it only on the first call; without it each call would add another 130 rows. The footer's page
// numbers let the print tests tell pages apart.
PreparedReport threePages() {
    static TableDataSource data({"name"});
    if (data.rowCount() == 0)
        for (int i = 1; i <= 130; ++i) data.addRow({QString("Person %1").arg(i)});
    Report report;
    report.loadFromXml(fixtures::report(
        band("TfrxMasterData", "MasterData1", 100, 20, memo("N", 0, 0, 300, 20, "[d.\"name\"]"), "DataSetName=\"d\"") +
        band("TfrxPageFooter", "PageFooter1", 300, 20, memo("F", 0, 0, 300, 20, "Page [Page#] of [TotalPages#]"))));
    report.setDataSource("d", &data);
    EXPECT_TRUE(report.prepare());
    EXPECT_EQ(report.prepared().pages.size(), 3u);
    return report.prepared();
}

// With "-" pdftotext writes the text to standard output and ends each page with a form feed, which
// the print test counts; if the tool cannot start, the result is empty.
QString pdfText(const QString& file) {
    QProcess p;
    p.start("pdftotext", {file, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// ASSERT_NE in a void helper returns only from the helper, so a missing action fails the test
// without stopping it.
void trigger(QWidget& window, const char* action) {
    auto* a = window.findChild<QAction*>(action);
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
}

}  // namespace

TEST(ReportPreview, NavigatesPages) {
    ReportPreview preview(threePages());
    preview.show();
    auto* spin = preview.findChild<QSpinBox*>("spnPage");
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(preview.findChild<QLabel*>("lblPageCount")->text().trimmed(), "of 3");
    EXPECT_EQ(spin->value(), 1);
    // Next from page 3 and Prior from page 1 are expected to stay put rather than wrap around.
    trigger(preview, "actNext");
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_EQ(spin->value(), 2);
    trigger(preview, "actLast");
    EXPECT_EQ(preview.currentPage(), 3);
    trigger(preview, "actNext");
    EXPECT_EQ(preview.currentPage(), 3);
    trigger(preview, "actFirst");
    trigger(preview, "actPrior");
    EXPECT_EQ(preview.currentPage(), 1);
    // Typing replaces the selected value; the page is expected to change once Enter is pressed.
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, "2");
    QTest::keyClick(spin, Qt::Key_Enter);
    EXPECT_EQ(preview.currentPage(), 2);
}

TEST(ReportPreview, EscCloses) {
    ReportPreview preview(threePages());
    bool closed = false, closedByEsc = false;
    QObject::connect(&preview, &ReportPreview::closed, [&] { closed = true; });
    // The zero-delay timer runs inside showModal's event loop once the window is up; closing by
    // hand when Esc did nothing lets showModal return instead of blocking the test.
    QTimer::singleShot(0, [&] {
        preview.activateWindow();
        (void)QTest::qWaitForWindowActive(&preview);
        QTest::keyClick(preview.findChild<QScrollArea*>("scrPages")->viewport(), Qt::Key_Escape);
        closedByEsc = closed;
        if (!closed) preview.close();  // the test ends either way
    });
    preview.showModal();
    EXPECT_TRUE(closedByEsc);
    EXPECT_FALSE(preview.isVisible());
    EXPECT_NE(preview.findChild<QAction*>("actPrint"), nullptr);
}

TEST(ReportPreview, ZoomModesScaleThePage) {
    ReportPreview preview(threePages());
    preview.resize(800, 600);
    preview.show();
    auto* zoom = preview.findChild<QComboBox*>("cboZoom");
    auto* view = preview.findChild<PageView*>();
    ASSERT_TRUE(zoom && view);
    // Zoom items carry their value as data: 100 and 200 are percentages, so the second scale must
    // be exactly double the first.
    zoom->setCurrentIndex(zoom->findData(100));
    const double hundred = view->scale();
    zoom->setCurrentIndex(zoom->findData(200));
    EXPECT_DOUBLE_EQ(view->scale(), 2 * hundred);
    // Data -2 must fit the page height into the 600-pixel window, and -1 must give a larger scale
    // while keeping the width within 800.
    zoom->setCurrentIndex(zoom->findData(-2));
    const double whole = view->scale();
    EXPECT_LE(view->height(), 600);
    zoom->setCurrentIndex(zoom->findData(-1));
    EXPECT_GT(view->scale(), whole);
    EXPECT_LE(view->width(), 800);
}

TEST(ReportPreview, FindsTextAndShowsItsPage) {
    ScriptedReportUi ui;
    ReportPreview preview(threePages());
    preview.show();
    auto* find = preview.findChild<QLineEdit*>("edtFind");
    // The lower-case query still finds "Person 120", so the search ignores case; row 120 lies on
    // page 3.
    QTest::keyClicks(find, "person 120");
    QTest::keyClick(find, Qt::Key_Return);
    EXPECT_EQ(preview.currentPage(), 3);
    EXPECT_FALSE(preview.findChild<PageView*>()->highlightOnScreen().isEmpty());
    EXPECT_TRUE(ui.messages.isEmpty());
    find->clear();
    QTest::keyClicks(find, "Nobody here");
    // A failed search reports through the dialog hook under the caption "Find".
    trigger(preview, "actFindNext");
    EXPECT_EQ(ui.messages, QStringList{"Find: \"Nobody here\" was not found."});
}

TEST(ReportPreview, ExportsThroughTheHookAndReportsFailures) {
    ScriptedReportUi ui;
    QTemporaryDir dir;
    ReportPreview preview(threePages());
    ui.nextFileName = dir.filePath("out.pdf");
    trigger(preview, "actExportPdf");
    EXPECT_TRUE(pdfText(dir.filePath("out.pdf")).contains("Person 130"));
    // The name has no suffix, and the export is expected to write out.csv.
    ui.nextFileName = dir.filePath("out");
    trigger(preview, "actExportCsv");
    EXPECT_TRUE(QFile::exists(dir.filePath("out.csv")));
    // An empty name writes nothing, but the hook was still asked, which makes three captions so
    // far.
    ui.nextFileName.clear();
    trigger(preview, "actExportHtml");
    EXPECT_EQ(ui.captions.size(), 3);
    // Exporting into a folder that does not exist must give exactly one message that names the
    // path.
    ui.nextFileName = "/nonexistent/folder/out.txt";
    trigger(preview, "actExportText");
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().contains("/nonexistent/folder/out.txt"));
}

TEST(ReportPrinter, PrintsTheChosenPageRange) {
    ScriptedReportUi ui;
    QTemporaryDir dir;
    const PreparedReport report = threePages();
    // Range 2 to 2 must print one page, so one form feed and only the second page's footer.
    ui.printTo = dir.filePath("printed.pdf");
    ui.rangeFrom = 2;
    ui.rangeTo = 2;
    ASSERT_TRUE(printWithDialog(report, nullptr));
    EXPECT_EQ(ui.lastPageCount, 3);
    const QString text = pdfText(ui.printTo);
    EXPECT_EQ(text.count('\f'), 1);
    EXPECT_TRUE(text.contains("Page 2 of 3"));
    EXPECT_FALSE(text.contains("Page 1 of 3"));

    // With rangeFrom at 0 the printer range is left as is, so all three pages print into the same
    // file.
    ui.rangeFrom = 0;
    ASSERT_TRUE(printWithDialog(report, nullptr));
    EXPECT_EQ(pdfText(ui.printTo).count('\f'), 3);

    // With no output file the scripted dialog refuses, and printWithDialog must return false.
    ui.printTo.clear();
    EXPECT_FALSE(printWithDialog(report, nullptr));
}

TEST(ReportProgress, PreparesAndOpensANonModalPreview) {
    TableDataSource data({"name"});
    for (int i = 1; i <= 500; ++i) data.addRow({QString("Person %1").arg(i)});
    Report report;
    report.loadFromXml(fixtures::report(
        band("TfrxMasterData", "MasterData1", 100, 20, memo("N", 0, 0, 300, 20, "[d.\"name\"]"), "DataSetName=\"d\"")));
    report.setDataSource("d", &data);
    // All 500 rows are expected back as placed texts.
    ASSERT_TRUE(prepareWithProgress(report, nullptr));
    EXPECT_EQ(fixtures::allTexts(report.prepared()).size(), 500);

    QWidget owner;
    // The preview must become a child of owner, which is how findChild finds it, and be shown
    // without being modal.
    previewReport(report, &owner);
    auto* preview = owner.findChild<ReportPreview*>();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_FALSE(preview->isModal());
    EXPECT_EQ(preview->pageCount(), int(report.prepared().pages.size()));
    preview->close();
}
