/*
 * Drives the board's outputs end to end on BoardFixture. It covers the timer-written HTML schedule
 * page, Save as HTML with its file and browser prompts, and printing. Printing goes to a PDF read
 * back with pdfinfo and pdftotext, and a preview is checked to show the same pages. It also covers
 * the change watcher that reloads the board after changes made elsewhere. Helpers in the anonymous
 * namespace read files, run external tools and stand in for the report engine's printer dialog.
 * The fixture subclass adds a site folder, copies the shipped templates and runs ribbon commands
 * as a click would.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>

#include "BoardFixture.h"
#include "FakeDesktopTools.h"
#include "board/ChangeWatcher.h"
#include "board/ui/BoardPage.h"
#include "reportengine/ui/ReportPreview.h"
#include "reportengine/ui/ReportUi.h"
#include "settings/Config.h"
#include "widgets/Ribbon.h"

namespace {
// PRESENZO_SOURCE_DIR is a compile definition pointing at the source tree, so the tests use the
// very templates that ship.
const QString ShippedData = QStringLiteral(PRESENZO_SOURCE_DIR "/resources/data/");

QByteArray readAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, so an unwritten page fails the isEmpty and
    // contains checks.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // A timeout of 60 seconds or a non-zero exit code gives an empty string, which the PDF checks
    // treat as a failure.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The printer dialog, answered by the test: a PDF file, or a cancel.
class PdfPrinterUi : public reportengine::ReportUi {
public:
    QString pdf;  // empty: the user cancels
    int asked = 0;
    // The object registers itself with the report engine for its whole lifetime and unregisters on
    // destruction. It must therefore outlive every print command that uses it.
    PdfPrinterUi() { reportengine::setReportUi(this); }
    ~PdfPrinterUi() override { reportengine::setReportUi(nullptr); }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    void message(QWidget*, const QString&, const QString&) override {}
    // Every call is counted. An empty pdf answers like a cancelled dialog; otherwise the printer
    // is sent to that PDF file.
    bool choosePrinter(QWidget*, QPrinter& printer, int) override {
        ++asked;
        if (pdf.isEmpty()) return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    }
};
}  // namespace

class BoardOutputTest : public BoardFixture {
protected:
    QString siteFolder() { return services.root() + "/site/"; }
    QString page() { return QString::fromUtf8(readAll(siteFolder() + "PresenzoSchedule.html")); }

    void useShippedTemplates() {
        // QFile::copy does not overwrite an existing file, so calling this twice in one test fails
        // the assertion.
        for (const char* name : {"PresenzoScheduleTemplate.html", "HoursWorkedReportTemplate.html"})
            ASSERT_TRUE(QFile::copy(ShippedData + name, dataFolder() + name)) << name;
    }

    BoardPage& boardPage() { return form->page(); }
    // Runs a ribbon command as a click on it would.
    void command(const char* name) {
        // A disabled action fails the test, because a click on a disabled ribbon command would not
        // run it either.
        QAction* action = form->action(name);
        ASSERT_TRUE(action) << name;
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
    }

    // Several rows, one of each kind, and a comment that tries to become script.
    void addStaff() {
        // Anna is In. Bruno is Out with a time back, a date, a time left and a script comment.
        // Carla is Out with only a time left, and her name carries an ampersand to check escaping.
        addEmployee("Anna", true);
        addEmployee("Bruno", false, QTime(10, 0), QDate(2026, 3, 12), QTime(8, 30), "<script>alert('x')</script>");
        addEmployee("Carla & Co", false, {}, {}, QTime(9, 15), "Training");
    }
};

TEST_F(BoardOutputTest, TheTimerWritesTheSchedulePageFromTheShippedTemplate) {
    QDir().mkpath(siteFolder());
    shared({{"Options", "HTMLSchedulePath", siteFolder()},
            {"Options", "AutoExport", "1"},
            {"Options", "ExportRate", "30"},
            {"Options", "RefreshRate", "45"}});
    useShippedTemplates();
    addStaff();
    start();
    EXPECT_TRUE(form->tmrSaveHTMLSchedule->isActive());
    // ExportRate 30 becomes a 30 000 ms timer interval; RefreshRate 45 turns up in the page's meta
    // refresh.
    EXPECT_EQ(form->tmrSaveHTMLSchedule->interval(), 30000);

    // The timer handler is called directly, so the test does not wait 30 seconds for the timer.
    boardPage().tmrSaveHTMLScheduleTimer();
    const QByteArray bytes = readAll(siteFolder() + "PresenzoSchedule.html");
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "the shipped template is UTF-8 with its mark";
    const QString html = page();
    EXPECT_TRUE(html.contains("<meta http-equiv=\"refresh\" content=\"45\">")) << "reloads itself";
    EXPECT_FALSE(html.contains("%PresenzoSchedule%"));
    EXPECT_EQ(html.count("<tr class=\"in\">"), 1);
    EXPECT_EQ(html.count("<tr class=\"out\">"), 2);
    EXPECT_TRUE(html.contains(">Anna</td>"));
    EXPECT_TRUE(html.contains(">Carla &amp; Co</td>"));
    EXPECT_TRUE(html.contains(">&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;</td>"));
    EXPECT_FALSE(html.contains("<script>alert"));
    // Carla has no time back, so only her Out cell is marked and she adds no slot mark.
    EXPECT_EQ(html.count(" mark\">"), 4);  // Anna's In, Bruno's Out and slot, Carla's Out
    EXPECT_TRUE(prompts->messages().isEmpty()) << prompts->messages().join('\n').toStdString();

    // The schedule page always holds the staff; the resources shown go to a page of their own.
    addResource("Room 1", true);
    form->btnResourceViewClick();
    boardPage().tmrSaveHTMLScheduleTimer();
    EXPECT_FALSE(page().contains(">Room 1</td>"));
    EXPECT_TRUE(page().contains(">Anna</td>"));
    const QString resources = QString::fromUtf8(readAll(siteFolder() + "PresenzoResources.html"));
    EXPECT_TRUE(resources.contains(">Room 1</td>")) << resources.toStdString();
    EXPECT_FALSE(resources.contains(">Anna</td>"));
}

TEST_F(BoardOutputTest, AnExportFolderThatCannotBeWrittenIsOneWarning) {
    shared({{"Options", "HTMLSchedulePath", services.root() + "/no/such/folder/"}, {"Options", "AutoExport", "1"}});
    useShippedTemplates();
    start();
    prompts->expectMessages(1);
    // Four ticks into a folder that does not exist must still give only the one warning.
    for (int tick = 0; tick < 4; ++tick) boardPage().tmrSaveHTMLScheduleTimer();
    ASSERT_EQ(prompts->messageCount(), 1);
    EXPECT_EQ(prompts->lastMessage()->caption, "Warning");
    EXPECT_TRUE(prompts->lastMessage()->text.contains("PresenzoSchedule.html"));
}

TEST_F(BoardOutputTest, SaveAsHtmlAsksWhereToSaveTheHoursPageAndOpensItOnlyWhenAsked) {
    addEmployee("Anna <i>", true);
    start();
    // Without the hours template, the command only warns; no save dialog opens and nothing is
    // launched.
    prompts->expectMessages(1);
    command("btnSaveHTML");
    EXPECT_TRUE(services.launcher().opened.isEmpty());
    ASSERT_EQ(prompts->messageCount(), 1);
    EXPECT_EQ(prompts->lastMessage()->caption, "Warning");
    EXPECT_EQ(prompts->lastMessage()->text,
              "You are missing the Hours Worked Report template file. You will need to re-install this software to "
              "view this report.");

    useShippedTemplates();
    QDir().mkpath(services.root() + "/pages");
    const QString target = services.root() + "/pages/week 11.html";
    prompts->shown.clear();
    // The queued file name answers the save dialog and IDYES answers the open-now question. shown
    // records both prompts in order.
    prompts->fileAnswers.enqueue(target);
    prompts->answer(mb::IDYES);
    command("btnSaveHTML");
    ASSERT_EQ(prompts->shown.size(), 2);
    EXPECT_EQ(prompts->shown[0].kind, "save");
    EXPECT_EQ(prompts->shown[0].caption, "Save Page as HTML");
    EXPECT_EQ(prompts->shown[1].caption, "Confirmation");
    EXPECT_EQ(prompts->shown[1].text, "The hours page was saved as " + QDir::toNativeSeparators(target) +
                                          ".\r\n\r\nOpen it in the web browser now?");
    EXPECT_EQ(services.launcher().opened, QStringList{target});
    const QString html = QString::fromUtf8(readAll(target));
    // The employee name is escaped in the hours page as it is in the schedule.
    EXPECT_TRUE(html.contains(">Anna &lt;i&gt;</td><td>0</td><td>0</td><td>0</td></tr>"));
    EXPECT_FALSE(html.contains("%Date%"));
    EXPECT_TRUE(html.contains(QDate(2026, 3, 11).toString(TConfig::ShortDateFormat())));

    // The folder is remembered; declined, the page is saved and not opened; cancelled, nothing is asked more.
    prompts->shown.clear();
    prompts->fileAnswers.enqueue(services.root() + "/pages/again.html");
    prompts->answer(mb::IDNO);
    command("btnSaveHTML");
    ASSERT_EQ(prompts->shown.size(), 2);
    // The second save dialog proposes the folder from the first save, joined with the default file
    // name.
    EXPECT_EQ(prompts->shown[0].text, services.root() + "/pages/Hours Worked.html");
    EXPECT_TRUE(QFileInfo::exists(services.root() + "/pages/again.html"));
    EXPECT_EQ(services.launcher().opened.size(), 1);
    prompts->shown.clear();
    // An empty file answer is a cancel: only the save dialog appears, and nothing is written or
    // opened.
    prompts->fileAnswers.enqueue("");
    command("btnSaveHTML");
    EXPECT_EQ(prompts->shown.size(), 1);
    EXPECT_EQ(services.launcher().opened.size(), 1);
}

TEST_F(BoardOutputTest, SaveAsHtmlWithoutABrowserSaysSo) {
    addEmployee("Anna", true);
    useShippedTemplates();
    start();
    ScopedFakeDesktopTools tools;
    // The fake xdg-open records its argument and does not start a browser, so the launch fails.
    tools.tool("xdg-open", 4);
    const QString target = services.root() + "/kept hours.html";
    prompts->fileAnswers.enqueue(target);
    prompts->answer(mb::IDYES);
    prompts->expectMessages(1);
    command("btnSaveHTML");
    EXPECT_EQ(tools.calls("xdg-open").trimmed(), target);
    // The open-now confirmation counts as a message too, so the warning is the second one. The
    // page is saved even though no browser starts.
    ASSERT_EQ(prompts->messageCount(), 2);
    EXPECT_EQ(prompts->lastMessage()->caption, "Warning");
    EXPECT_EQ(prompts->lastMessage()->text, "No web browser could be started to show " + target + ".");
    EXPECT_TRUE(readAll(target).contains(">Anna</td>"));
}

TEST_F(BoardOutputTest, PrintAndPreviewGiveTheSamePages) {
    // Every fourth worker is Out. The zero-padded names all have the same width and sort in number
    // order.
    for (int i = 1; i <= 60; ++i)
        addEmployee(QString("Worker %1").arg(i, 2, 10, QChar('0')), i % 4 != 0, {}, {}, QTime(9, 0),
                    QString("note %1").arg(i));
    start();
    PdfPrinterUi printerUi;
    // With no PDF set, the printer dialog is cancelled: it is asked once, nothing prints, and no
    // message follows.
    command("btnPrint");
    EXPECT_EQ(printerUi.asked, 1);
    EXPECT_TRUE(prompts->messages().isEmpty());

    const QString pdf = services.root() + "/board.pdf";
    printerUi.pdf = pdf;
    command("btnPrint");
    const QString info = run("pdfinfo", {pdf});
    ASSERT_FALSE(info.isEmpty());
    const int pages = QRegularExpression(R"(Pages:\s+(\d+))").match(info).captured(1).toInt();
    // At least two pages are needed, so that the header check on later pages and the page-break
    // counts mean something.
    ASSERT_GE(pages, 2);
    const auto size = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+))").match(info);
    // A page wider than it is tall is landscape.
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble()) << "landscape";

    QStringList printedPages;
    for (int p = 1; p <= pages; ++p)
        printedPages << run("pdftotext", {"-layout", "-f", QString::number(p), "-l", QString::number(p), pdf, "-"});
    for (int i = 1; i <= 60; ++i) {
        const QString name = QString("Worker %1").arg(i, 2, 10, QChar('0'));
        // The pages are joined and each name must match once as a whole word. No row may be lost
        // or repeated at a page break.
        EXPECT_EQ(printedPages.join('\f').count(QRegularExpression(name + "\\b")), 1) << name.toStdString();
    }
    EXPECT_TRUE(printedPages[0].contains("Time left"));
    // The column header appears only on the first printed page.
    for (int p = 1; p < pages; ++p) EXPECT_FALSE(printedPages[p].contains("Time left")) << p;

    // The preview is modal: look at it while it is open, then close it.
    QStringList previewed;
    QString caption;
    // The preview is modal, so the command blocks in its event loop. This single-shot runs inside
    // that loop, reads the open preview and closes it. If no preview is open, the lists stay empty
    // and the size assertion fails.
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<reportengine::ReportPreview*>(QApplication::activeModalWidget());
        if (!preview) return;
        caption = preview->windowTitle();
        for (const auto& previewPage : preview->report().pages) {
            QString names;
            for (const auto& primitive : previewPage.primitives)
                if (primitive.text.startsWith("Worker ")) names += primitive.text + "|";
            previewed << names;
        }
        preview->close();
    });
    command("btnPreview");
    EXPECT_EQ(caption, "Print preview");
    ASSERT_EQ(previewed.size(), pages);
    for (int p = 0; p < pages; ++p) {
        // Every name previewed on page p must be printed on page p, so the preview paginates
        // exactly as the print does.
        for (const QString& name : previewed[p].split('|', Qt::SkipEmptyParts))
            EXPECT_TRUE(printedPages[p].contains(QRegularExpression(name + "\\b")))
                << "page " << p + 1 << ": " << name.toStdString();
    }
}

TEST_F(BoardOutputTest, AChangeElsewhereIsShownAtTheNextLookWithoutDisturbingTheUser) {
    // Forty rows ahead of Bruno push his row below the visible area, so finding him must scroll.
    for (int i = 1; i <= 40; ++i) addEmployee(QString("Staff %1").arg(i, 2, 10, QChar('0')), true);
    const qint64 brunoId = addEmployee("Bruno", false, {}, {}, QTime(8, 0), "Out and about");
    start();
    ChangeWatcher& watcher = *boardPage().watcher;
    EXPECT_TRUE(watcher.isActive());
    EXPECT_EQ(watcher.findChild<QTimer*>("tmrWatchChanges")->interval(), ChangeWatcher::DefaultIntervalMs);
    // poll() returns true when it sees a change made elsewhere, even when the reload itself has to
    // wait.
    EXPECT_FALSE(watcher.poll()) << "nothing changed since the load";

    // The user scrolled down and found Bruno.
    form->cboEmployee->setEditText("Bruno");
    const int bruno = rowOf("Bruno");
    ASSERT_EQ(board().highlightedRow(), bruno);
    const int scrolled = form->grdBoard->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    // Another workstation: Staff 05 leaves.
    sql("UPDATE employees SET checked_in=0, comment='Lunch' WHERE employee_name='Staff 05'");
    // No poll() call is made here, so the watcher's own timer must pick up the change within 2 s.
    QTRY_VERIFY_WITH_TIMEOUT(!board().row(rowOf("Staff 05")).In, 2000);
    EXPECT_EQ(board().row(rowOf("Staff 05")).Comment, "Lunch");
    EXPECT_EQ(board().highlightedRow(), bruno) << "the finder's mark stays";
    EXPECT_EQ(form->grdBoard->verticalScrollBar()->value(), scrolled);

    // This workstation's own change is no change from elsewhere.
    click(rowOf("Staff 07"), 2);
    EXPECT_FALSE(board().row(rowOf("Staff 07")).In);
    EXPECT_FALSE(watcher.poll());

    // Typing a comment: a change elsewhere waits until the editor is closed.
    const QModelIndex comment = board().index(bruno, board().layout().CommentCol());
    form->grdBoard->scrollTo(comment);
    QTest::mouseClick(form->grdBoard->viewport(), Qt::LeftButton, {}, form->grdBoard->visualRect(comment).center());
    ASSERT_TRUE(form->grdBoard->isEditing());
    auto* editor = form->grdBoard->findChild<QLineEdit*>("edtComment");
    ASSERT_TRUE(editor);
    // Selecting all first makes the typed text replace Bruno's existing comment.
    editor->selectAll();
    QTest::keyClicks(editor, "Back at two");
    sql("UPDATE employees SET checked_in=0 WHERE employee_name='Staff 10'");
    // The change is seen, but the board is not reloaded while the comment editor is open.
    EXPECT_TRUE(watcher.poll());
    EXPECT_TRUE(board().row(rowOf("Staff 10")).In) << "no reload under an open editor";
    EXPECT_TRUE(form->grdBoard->isEditing());
    EXPECT_EQ(editor->text(), "Back at two");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the view commits an editor on Return from its event queue
    EXPECT_FALSE(form->grdBoard->isEditing());
    EXPECT_EQ(stored(brunoId).comment, "Back at two");
    // Once the editor is committed, the next poll applies the waiting reload. The result shows
    // both the change made elsewhere and the comment just saved.
    watcher.poll();
    EXPECT_FALSE(board().row(rowOf("Staff 10")).In);
    EXPECT_EQ(board().row(bruno).Comment, "Back at two");

    // A mouse button held on the board: the reload waits for the release.
    sql("UPDATE employees SET checked_in=0 WHERE employee_name='Staff 11'");
    const QPoint cell = form->grdBoard->visualRect(board().index(bruno, 0)).center();
    // A press with no release holds off the reload until the button is let go.
    QTest::mousePress(form->grdBoard->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_TRUE(watcher.poll());
    EXPECT_TRUE(board().row(rowOf("Staff 11")).In);
    QTest::mouseRelease(form->grdBoard->viewport(), Qt::LeftButton, {}, cell);
    watcher.poll();
    EXPECT_FALSE(board().row(rowOf("Staff 11")).In);

    // A new employee elsewhere changes the rows: the mark and the current cell follow their records.
    form->grdBoard->setCurrentIndex(board().index(bruno, 0));
    sql("INSERT INTO employees (employee_name,checked_in) VALUES ('Zoe',1)");
    sql("DELETE FROM employees WHERE employee_name='Staff 01'");
    watcher.poll();
    EXPECT_GE(rowOf("Zoe"), 0);
    EXPECT_EQ(rowOf("Staff 01"), -1);
    EXPECT_EQ(board().highlightedRow(), rowOf("Bruno"));
    EXPECT_EQ(form->grdBoard->currentIndex(), board().index(rowOf("Bruno"), 0));
    EXPECT_FALSE(form->grdBoard->isEditing());
    EXPECT_TRUE(prompts->messages().isEmpty()) << prompts->messages().join('\n').toStdString();
}
