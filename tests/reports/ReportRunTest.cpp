/*
 * Drives PrintReport end to end for its print, preview and e-mail outputs against a small employee
 * store. The fixture registers PdfPrinterUi as the engine's UI, so a print writes a PDF at a
 * chosen path. Scripted message boxes and file dialogs answer for the user, a launcher records the
 * commands it is handed, and SetPrinterCheck decides whether a printer appears to exist. Each test
 * reads back what reached the user, whether a message, a PDF's text or an open preview, then calls
 * expectClosed, since every run must leave the report queries and data set closed. TearDown
 * removes the registered UI and printer check and deletes previews left open.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QPrinter>
#include <functional>
#include <stdexcept>

#include "FakeDesktopTools.h"
#include "ReportsFixture.h"
#include "reportengine/ui/ReportPreview.h"
#include "reportengine/ui/ReportUi.h"
#include "reports/ui/ReportRun.h"

namespace {

// Prints to a PDF file instead of asking for a printer.
class PdfPrinterUi : public reportengine::ReportUi {
public:
    // Path of the PDF a print writes; an empty path acts as cancelling the printer dialog.
    QString target;
    // Counts printer dialogs, so a test can tell that a run stopped before asking.
    int asked = 0;
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    void message(QWidget*, const QString&, const QString&) override {}
    // Points the printer at a PDF file and reports whether the dialog was accepted, which is false
    // when target is empty.
    bool choosePrinter(QWidget*, QPrinter& printer, int) override {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        return !target.isEmpty();
    }
};

// Rows of names whose walk fails after the first few rows with the error it is given.
class FailingRows : public reportengine::DataSource {
public:
    // fail is called on the third next(), after rows 0 to 2 have been read. eof never reports an
    // end, so what each case's fail throws is what ends the walk.
    explicit FailingRows(std::function<void()> fail) : m_fail(std::move(fail)) {}
    QStringList fieldNames() const override { return {"employee_name"}; }
    void first() override { m_row = 0; }
    void next() override {
        if (++m_row == 3) m_fail();
    }
    bool eof() const override { return false; }
    // Every field of the current row reads as Row n, n being the row counter.
    QVariant value(const QString&) const override { return QString("Row %1").arg(m_row); }

private:
    std::function<void()> m_fail;
    int m_row = 0;
};

class ReportRunTest : public ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        // Ann gets one work interval and Bob none. The template's SQL variable selects both names
        // in order, and the template also prints a title line.
        const qint64 ann = addEmployee("Ann Baker");
        addInterval(ann, QDateTime(QDate(2026, 3, 10), QTime(8, 0)), QDateTime(QDate(2026, 3, 10), QTime(12, 30)));
        addEmployee("Bob Chen");
        file = writeTemplate("Staff list.fr3", {{{"SQL", "select employee_name from employees order by employee_name"}},
                                                {"Staff of the office"},
                                                {"[frxDBDataset1.\"employee_name\"]"}});
        // Printer dialogs go through ui, so a print writes a PDF instead of waiting for a user.
        reportengine::setReportUi(&ui);
    }
    void TearDown() override {
        reportengine::setReportUi(nullptr);
        SetPrinterCheck(nullptr);
        // Deleting one preview deletes the windows it owns, which are top-level widgets too.
        QList<QPointer<QWidget>> previews;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<reportengine::ReportPreview*>(w)) previews.append(w);
        // When deleting one preview also deletes a later one in the list, that QPointer has become
        // null, and deleting a null pointer does nothing.
        for (const QPointer<QWidget>& preview : previews) delete preview.data();
        ReportsTest::TearDown();
    }
    // Every run, failed or not, must leave the report query, the subreport query and the bound
    // data set closed.
    void expectClosed() {
        EXPECT_FALSE(dm->qryReport.Active());
        EXPECT_FALSE(dm->qrySubReport.Active());
        EXPECT_FALSE(binding->frxDBDataset1.IsOpen());
    }

    QString file;
    PdfPrinterUi ui;
};

TEST_F(ReportRunTest, EmailOpensTheMailProgramWithThePdfAttached) {
    // Runs with no filter and no order; ptEMail builds a PDF and hands a mail command to the
    // launcher.
    PrintReport(*binding, file, {}, {}, ptEMail);
    ASSERT_EQ(services.launcher().handedOver.size(), 1);
    const QStringList command = services.launcher().handedOver.first();
    // The command is xdg-email --attach with the PDF path, then --subject with the caption, which
    // is the template name without .fr3.
    ASSERT_EQ(command.size(), 5);
    EXPECT_EQ(command[0], "xdg-email");
    EXPECT_EQ(command[1], "--attach");
    EXPECT_EQ(command[3], "--subject");
    EXPECT_EQ(command[4], "Staff list");
    const QFileInfo pdf(command[2]);
    EXPECT_EQ(pdf.fileName(), "Staff list.pdf");
    // The PDF is named after the caption and sits under the system temp folder, in a folder that
    // group and other users cannot read.
    EXPECT_TRUE(pdf.absoluteFilePath().startsWith(services.system().temp)) << pdf.absoluteFilePath().toStdString();
    EXPECT_EQ(QFileInfo(pdf.absolutePath()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0)
        << "only the user may read the attachment's folder";
    const QString text = PdfText(pdf.absoluteFilePath());
    EXPECT_TRUE(text.contains("Staff of the office")) << text.toStdString();
    EXPECT_TRUE(text.contains("Ann Baker"));
    EXPECT_TRUE(text.contains("Bob Chen"));
    // A mail program that starts raises no message.
    EXPECT_TRUE(scripted->shown.isEmpty());
    expectClosed();
}

TEST_F(ReportRunTest, WithoutAMailProgramThePdfCanBeSavedInstead) {
    // The launcher reports failure, so the run asks whether to save the PDF. The queued answers
    // say yes and give the path.
    services.launcher().succeed = false;
    const QString target = dataFolder() + "saved.pdf";
    scripted->answers.enqueue(mb::IDYES);
    scripted->fileAnswers.enqueue(target);
    PrintReport(*binding, file, {}, {}, ptEMail);
    ASSERT_GE(scripted->shown.size(), 2);
    EXPECT_EQ(scripted->shown[0].caption, "Confirmation");
    EXPECT_TRUE(scripted->shown[0].text.startsWith("No mail program could be started"))
        << scripted->shown[0].text.toStdString();
    EXPECT_EQ(scripted->shown[1].kind, "save");
    // The save dialog offers the caption with .pdf as the file name.
    EXPECT_EQ(scripted->shown[1].text, "Staff list.pdf");
    EXPECT_TRUE(PdfText(target).contains("Ann Baker"));

    scripted->shown.clear();
    // Answering no ends the run after the single question, with no save dialog.
    scripted->answers.enqueue(mb::IDNO);
    PrintReport(*binding, file, {}, {}, ptEMail);
    ASSERT_EQ(scripted->shown.size(), 1) << "No asks for no file";
    expectClosed();
}

TEST_F(ReportRunTest, AnErrorThatIsNotTheEnginesOwnClosesTheQueriesAndIsSaid) {
    // A printer is reported to exist and the dialog writes a PDF, so a print run gets as far as
    // walking the rows.
    SetPrinterCheck([] { return true; });
    ui.target = dataFolder() + "printed.pdf";
    const struct {
        std::function<void()> fail;
        QString said;
    } cases[] = {
        {[] { throw std::bad_alloc(); }, "There was not enough memory to make the report."},
        {[] { throw std::runtime_error("the disk went away"); }, "The report could not be made: the disk went away"},
        {[] { throw 42; }, "The report could not be made because of an unexpected error."},
    };
    for (const auto& c : cases) {
        FailingRows rows(c.fail);
        // Each case swaps the template's data source for failing rows, so the error arrives
        // mid-walk. The binding's own data set is put back after the case so later cases and
        // TearDown use it.
        binding->frxReport1.setDataSource("frxDBDataset1", &rows);
        for (TPrintType kind : {ptPrint, ptPreview, ptEMail}) {
            scripted->shown.clear();
            // One Warning is expected per run: std::bad_alloc gets the memory text, another
            // std::exception adds its what() text, and anything else gets the generic text.
            scripted->expectMessages(1);
            PrintReport(*binding, file, {}, {}, kind);
            EXPECT_EQ(scripted->messages(), QStringList{"Warning|" + c.said}) << c.said.toStdString() << " " << kind;
            expectClosed();
        }
        binding->frxReport1.setDataSource("frxDBDataset1", &binding->frxDBDataset1);
    }
    // No output is left behind: nothing reaches the launcher and no PDF is written.
    EXPECT_TRUE(services.launcher().handedOver.isEmpty()) << "nothing was mailed";
    EXPECT_FALSE(QFile::exists(ui.target)) << "nothing was printed";
}

TEST_F(ReportRunTest, AMailToolThatFailsIsHeardAndThePdfCanBeSavedInstead) {
    // Exit codes 3 and 4 both count as the mail program failing, so each run offers to keep the
    // PDF and saves it at the queued path.
    for (int exitCode : {3, 4}) {
        // The tools object installs an xdg-email that records its arguments, one per line, and
        // exits with the given code; it lasts for one loop pass.
        ScopedFakeDesktopTools tools;
        tools.tool("xdg-email", exitCode);
        const QString target = dataFolder() + QString("kept %1.pdf").arg(exitCode);
        scripted->shown.clear();
        scripted->answers.enqueue(mb::IDYES);
        scripted->fileAnswers.enqueue(target);
        PrintReport(*binding, file, {}, {}, ptEMail);
        const QStringList call = tools.calls("xdg-email").split('\n');
        ASSERT_GE(call.size(), 4) << exitCode;
        EXPECT_EQ(call[0], "--attach");
        ASSERT_GE(scripted->shown.size(), 2) << exitCode;
        EXPECT_EQ(scripted->shown[0].caption, "Confirmation");
        EXPECT_TRUE(scripted->shown[0].text.startsWith("No mail program could be started"));
        EXPECT_EQ(scripted->shown[1].kind, "save");
        EXPECT_TRUE(PdfText(target).contains("Ann Baker")) << "the PDF that was to be mailed, kept";
        expectClosed();
    }
    ScopedFakeDesktopTools tools;
    // With exit code 0 the mail program is taken to have accepted the PDF, so nothing is shown.
    tools.tool("xdg-email", 0);
    scripted->shown.clear();
    PrintReport(*binding, file, {}, {}, ptEMail);
    EXPECT_TRUE(scripted->shown.isEmpty()) << "a mail program took it";
    EXPECT_TRUE(tools.calls("xdg-email").startsWith("--attach\n"));
}

TEST_F(ReportRunTest, PrintWithoutAPrinterSaysSo) {
    // With no printer the run warns with NoPrinterMessage and never opens the printer dialog.
    SetPrinterCheck([] { return false; });
    scripted->expectMessages(1);
    PrintReport(*binding, file, {}, {}, ptPrint);
    EXPECT_EQ(scripted->messages(), QStringList{"Warning|" + NoPrinterMessage()});
    EXPECT_EQ(ui.asked, 0);
    expectClosed();
}

TEST_F(ReportRunTest, PrintAsksForThePrinterAndPrintsEveryPage) {
    SetPrinterCheck([] { return true; });
    ui.target = dataFolder() + "printed.pdf";
    QPrinter printer;
    // The filter drops Bob, and the caller's QPrinter is used, so its docName shows the caption.
    PrintReport(*binding, file, "employee_name <> 'Bob Chen'", {}, ptPrint, nullptr, &printer);
    EXPECT_EQ(ui.asked, 1);
    EXPECT_TRUE(scripted->shown.isEmpty());
    const QString text = PdfText(ui.target);
    EXPECT_TRUE(text.contains("Ann Baker")) << text.toStdString();
    EXPECT_FALSE(text.contains("Bob Chen"));
    EXPECT_EQ(printer.docName(), "Staff list");
    expectClosed();

    ui.target.clear();  // cancelled: nothing printed, nothing said
    QFile::remove(dataFolder() + "printed.pdf");
    PrintReport(*binding, file, {}, {}, ptPrint, nullptr, &printer);
    EXPECT_FALSE(QFile::exists(dataFolder() + "printed.pdf"));
    EXPECT_TRUE(scripted->shown.isEmpty());
}

TEST_F(ReportRunTest, PreviewOpensTheReportAndReturns) {
    // Sorts by employee_name. PrintReport returns while the preview stays open, and the preview
    // still finds Bob Chen after the queries are closed.
    PrintReport(*binding, file, {}, "employee_name", ptPreview);
    reportengine::ReportPreview* preview = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<reportengine::ReportPreview*>(w)) preview = p;
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->pageCount(), 1);
    EXPECT_TRUE(preview->findNext("Bob Chen"));
    expectClosed();
}

TEST_F(ReportRunTest, AnErrorWhileRunningIsShownAsAWarning) {
    // FormatDate applied to a name raises the not-a-valid-date error during the run. It reaches
    // the user as one Warning quoting the value.
    const QString bad = writeTemplate(
        "Bad.fr3",
        {{{"SQL", "select employee_name from employees"}}, {}, {"[FormatDate(<frxDBDataset1.\"employee_name\">)]"}});
    scripted->expectMessages(1);
    PrintReport(*binding, bad, {}, {}, ptPreview);
    ASSERT_EQ(scripted->messageCount(), 1);
    EXPECT_EQ(scripted->lastMessage()->caption, "Warning");
    EXPECT_TRUE(scripted->lastMessage()->text.contains("'Ann Baker' is not a valid date"))
        << scripted->lastMessage()->text.toStdString();
    expectClosed();
}

TEST_F(ReportRunTest, AnUnreadableTemplateIsNamedInTheWarning) {
    // The file holds malformed XML, and the one warning must name its path.
    const QString bad = dataFolder() + "Garbage.fr3";
    QFile out(bad);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("<TfrxReport><unclosed");
    out.close();
    scripted->expectMessages(1);
    PrintReport(*binding, bad, {}, {}, ptPreview);
    ASSERT_EQ(scripted->messageCount(), 1);
    EXPECT_TRUE(scripted->lastMessage()->text.contains(bad)) << scripted->lastMessage()->text.toStdString();
    expectClosed();
}

TEST_F(ReportRunTest, MissingSourcesAndUndrawnObjectsAreSaidInOneMessageAfterThePreview) {
    const QString brought = dataFolder() + "Brought.fr3";
    QFile out(brought);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The template walks frxDBDataset1, which the run supplies, and qryRooms, which it does not,
    // and it holds a TfrxGradientView the engine cannot draw.
    out.write(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="2024.1">
  <Variables><item Name="SQL" Value="select employee_name from employees order by employee_name"/></Variables>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxMasterData Name="MasterData1" Left="0" Top="20" Width="718" Height="20" DataSet="frxDBDataset1" DataSetName="frxDBDataset1">
      <TfrxMemoView Name="Name" Left="0" Top="0" Width="300" Height="20" Text="[frxDBDataset1.&#34;employee_name&#34;]"/>
      <TfrxGradientView Name="Shade" Left="310" Top="0" Width="100" Height="20"/>
    </TfrxMasterData>
    <TfrxMasterData Name="MasterData2" Left="0" Top="60" Width="718" Height="20" DataSet="qryRooms" DataSetName="qryRooms">
      <TfrxMemoView Name="Room" Left="0" Top="0" Width="300" Height="20" Text="[qryRooms.&#34;room&#34;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)");
    out.close();
    scripted->expectMessages(1);
    // Both notices come in one Information message, the missing source first. The preview is still
    // built and shows the Ann Baker row.
    PrintReport(*binding, brought, {}, {}, ptPreview);
    ASSERT_EQ(scripted->messageCount(), 1);
    EXPECT_EQ(scripted->lastMessage()->caption, "Information");
    EXPECT_EQ(scripted->lastMessage()->text.toStdString(),
              "The data source \"qryRooms\" is not available: the bands that walk it printed nothing.\n\n"
              "This template holds objects that this program cannot draw. They are left out of the printed report "
              "and kept unchanged when the template is saved:\nShade (TfrxGradientView)");
    reportengine::ReportPreview* preview = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<reportengine::ReportPreview*>(w)) preview = p;
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->findNext("Ann Baker"));
    expectClosed();
}

}  // namespace
