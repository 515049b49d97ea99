/*
 * Drives the report designer end to end: each test opens it, triggers its actions by name, answers
 * its modal dialogs through ModalWatcher callbacks and the scripted file, font and message
 * answers, then checks the document model, the data tree, saved templates and prepared output.
 * SetUp seeds two employees with three intervals on one day, so queries over time_audit have known
 * rows. A watcher or a queued answer must exist before the action that opens its dialog, because
 * the dialogs are modal and their callbacks run while that action is still executing. The last two
 * tests reach the designer through a TfrmReports window, as a user would.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "DesignerFixture.h"
#include "ModalDialogs.h"
#include "reportengine/ui/ReportPreview.h"
#include "reports/ui/fExpressionEditor.h"
#include "reports/ui/fReports.h"
#include "reports/ui/fVariables.h"

using namespace reportengine;
using namespace reportengine::designer;

namespace {

// Report query used across the tests: it joins each interval to its employee and turns the
// interval length, a difference of day values, into hours rounded to two places; e.g. 8:00 to
// 12:00 is 4/24 of a day, times 24 gives 4.
const QString kHoursSql =
    "select employees.employee_name, round((time_audit.time_out - time_audit.time_in) * 24, 2) as hours from "
    "time_audit "
    "inner join employees on employees.id = time_audit.employee_id order by employees.employee_name";

// Fixture whose seeded hours add up to 9.5 (Ann 4 + 3.5, Bob 2), the figure the summary total in
// the first test must print.
class DesignerWorkTest : public DesignerTest {
protected:
    void SetUp() override {
        DesignerTest::SetUp();
        const qint64 ann = addEmployee("Ann Baker");
        const qint64 bob = addEmployee("Bob Chen");
        const QDate day(2026, 3, 10);
        addInterval(ann, QDateTime(day, QTime(8, 0)), QDateTime(day, QTime(12, 0)));
        addInterval(ann, QDateTime(day, QTime(13, 0)), QDateTime(day, QTime(16, 30)));
        addInterval(bob, QDateTime(day, QTime(9, 0)), QDateTime(day, QTime(11, 0)));
        // Registers the binding's user functions, which the expression editor test expects to find
        // listed under Userfunctions.
        binding->DeclareUserFunctions();
    }

    // Sets variables in the Variables dialog and presses OK.
    void setVariables(const QList<QPair<QString, QString>>& values) {
        // The watcher must exist before trigger, since the Variables dialog is modal and this
        // callback fills and confirms it while trigger is still running; fired() then tells
        // whether the dialog appeared at all.
        ModalWatcher watch("frmVariables", [&](QWidget* w) {
            auto* dialog = qobject_cast<TfrmVariables*>(w);
            for (const auto& [name, value] : values) dialog->SetValue(name, value);
            QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
        });
        trigger("actVariables");
        EXPECT_TRUE(watch.fired());
    }
};

// Builds a report from an empty template, saves it, destroys the designer and runs the saved file
// through the binding into a PDF whose text must show the title, captions, both names and the
// total.
TEST_F(DesignerWorkTest, AReportBuiltFromNothingIsSavedReloadedAndRunsOnTheDatabase) {
    // Starting a new report sets the default query over time_audit, which the data tree shows
    // before any variable is set.
    binding->StartNewReport();
    open();
    // The data tree lists the new report's query ("SELECT * From time_audit") at first.
    ASSERT_NE(designer->DataTree()->FieldItem("frxDBDataset1", "time_in"), nullptr);
    // Titles beside the names the texts use.
    EXPECT_EQ(designer->DataTree()->FieldItem("frxDBDataset1", "time_in")->text(0), "Time in");
    // Column 0 of a field item holds its title and column 1 the name that expressions use.
    EXPECT_EQ(designer->DataTree()->FieldItem("frxDBDataset1", "time_in")->text(1), "time_in");
    EXPECT_EQ(designer->DataTree()->topLevelItem(0)->text(0), "Report data");
    EXPECT_EQ(designer->DataTree()->topLevelItem(0)->text(1), "frxDBDataset1");
    // Replacing SQL in the Variables dialog makes the tree reload its fields, so hours appears
    // only after this.
    setVariables({{"SQL", kHoursSql}});
    ASSERT_NE(designer->DataTree()->FieldItem("frxDBDataset1", "hours"), nullptr) << "the tree follows the query";

    // The page header in the expected band list comes from the first field drop, not from one of
    // these actions.
    trigger("actAddReportTitle");
    trigger("actAddMasterData");
    trigger("actAddReportSummary");
    // Offsets are in report units within the band, the second field 200 units right of the first;
    // each drop makes a memo bound to the field plus a caption memo named with the Caption suffix
    // in the page header.
    ASSERT_TRUE(dropField("frxDBDataset1", "employee_name", "MasterData1", {0, 0}));
    ASSERT_TRUE(dropField("frxDBDataset1", "hours", "MasterData1", {200, 0}));
    EXPECT_EQ(doc().bandNamesInOrder(), (QStringList{"ReportTitle1", "PageHeader1", "MasterData1", "ReportSummary1"}))
        << "the captions went into a page header made for them";
    // Memo2 is the second drop's memo, so it is bound to hours and its text uses the quoted
    // dataset-dot-field form.
    const ReportObject* field = doc().object("Memo2");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text, "[frxDBDataset1.\"hours\"]");
    EXPECT_EQ(field->dataField, "hours");
    EXPECT_EQ(doc().bandOfObject("Memo2Caption"), "PageHeader1");
    EXPECT_EQ(doc().object("Memo2Caption")->text, "hours");

    // A title typed into the inspector, and a total in the summary through the expression editor.
    trigger("actInsertText");
    // With the text tool armed, a click 2 pixels inside the title band's corner places a new text
    // there and selects it, so the typeInto calls edit that object.
    QTest::mouseClick(view(), Qt::LeftButton, {},
                      view()->bandWidgetRect("ReportTitle1").topLeft().toPoint() + QPoint(2, 2));
    typeInto("Text", "Hours this month");
    typeInto("Width", "300");
    trigger("actInsertText");
    // The x offset is 200 report units turned into pixels by the view's scale, which puts the
    // total under the hours column.
    QTest::mouseClick(view(), Qt::LeftButton, {},
                      view()->bandWidgetRect("ReportSummary1").topLeft().toPoint() + QPoint(int(200 * scale()), 1));
    // The new text is the only selected object, so its name is read from the selection for the
    // later check.
    const QString total = doc().selectedObjects().value(0);
    ModalWatcher watch("frmExpressionEditor", [&](QWidget* w) {
        auto* editor = qobject_cast<TfrmExpressionEditor*>(w);
        editor->memExpression->setPlainText("Total: [SUM(<frxDBDataset1.\"hours\">, MasterData1)]");
        QTest::mouseClick(editor->btnOK, Qt::LeftButton);
    });
    // TextButton opens the expression editor modally; the callback sets the text and confirms, so
    // fired() is only meaningful once the click returns.
    QTest::mouseClick(inspector<QToolButton>("TextButton"), Qt::LeftButton);
    ASSERT_TRUE(watch.fired());
    typeInto("Width", "200");
    EXPECT_EQ(doc().object(total)->text, "Total: [SUM(<frxDBDataset1.\"hours\">, MasterData1)]");

    // With PRESENZO_KEEP_SHOTS set to a folder, the designer as it stands is kept there as a picture.
    if (const QString keep = qEnvironmentVariable("PRESENZO_KEEP_SHOTS"); !keep.isEmpty())
        designer->grab().save(keep + "/designer-built.png");
    // The Save As file dialog is answered from fileAnswers, so the path is queued before the
    // action.
    const QString file = reports + "Hours this month.fr3";
    scripted->fileAnswers.enqueue(file);
    trigger("actSaveAs");
    // Destroying the designer means everything below reads the saved file alone.
    designer.reset();

    const ReportTemplate saved = ReportTemplate::fromFile(file);
    EXPECT_EQ(saved.findVariable("SQL")->value, kHoursSql);
    EXPECT_EQ(saved.pages.at(0).bands.size(), 4u);
    // Runs the saved file as the reports window would, with no filter and no sort; FinishRun after
    // the export closes the queries.
    binding->InitializeReport(file, {}, {});
    ASSERT_TRUE(binding->frxReport1.prepare());
    const QString pdf = dataFolder() + "hours.pdf";
    exportPdf(binding->frxReport1.prepared(), pdf);
    binding->FinishRun();
    const QString text = PdfText(pdf);
    // Total: 9.5 is the seeded sum, Ann 4 + 3.5 hours and Bob 2 hours.
    for (const char* expected : {"Hours this month", "employee_name", "hours", "Ann Baker", "Bob Chen", "Total: 9.5"})
        EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
}

// Changes the font of two texts at once through the inspector's font dialog, undoes it, then works
// through alignment, fill, name, band height and page orientation.
TEST_F(DesignerWorkTest, TheInspectorChangesTheFontOfEverySelectedTextAndUndoTakesItBack) {
    open();
    trigger("actAddMasterData");
    // Memos inserted straight into the model take the next free names, Memo1 and Memo2, and the
    // default font the button shows as 13 px.
    doc().insertObject(ObjectKind::Memo, "MasterData1", QRectF(0, 0, 100, 18));
    doc().insertObject(ObjectKind::Memo, "MasterData1", QRectF(120, 0, 100, 18));
    doc().select({"Memo1", "Memo2"});
    auto* font = inspector<QPushButton>("Font");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->text(), "Arial, 13 px");
    QFont chosen("DejaVu Serif");
    chosen.setPixelSize(20);
    chosen.setBold(true);
    // The font dialog is answered from fontAnswers and recorded in shown; processEvents lets the
    // change reach the model before the checks.
    scripted->fontAnswers.enqueue(chosen);
    QTest::mouseClick(font, Qt::LeftButton);
    QApplication::processEvents();
    // The dialog starts on the face the texts are drawn in, which stands in for Arial here.
    const QString drawnIn = QFontInfo(QFont("Arial")).family();
    ASSERT_FALSE(scripted->shown.isEmpty());
    EXPECT_EQ(scripted->shown.last().kind, "font");
    // The dialog is expected to start on the face the system resolves for the template's family,
    // not on the stored name.
    EXPECT_EQ(scripted->shown.last().text, drawnIn);
    for (const char* name : {"Memo1", "Memo2"}) {
        EXPECT_EQ(doc().object(name)->font.family(), "DejaVu Serif");
        EXPECT_EQ(doc().object(name)->font.pixelSize(), 20);
        EXPECT_TRUE(doc().object(name)->font.bold());
    }
    EXPECT_EQ(inspector<QPushButton>("Font")->text(), "DejaVu Serif, 20 px, bold") << "the inspector shows it";
    // One undo takes back the font change made to the selection.
    trigger("actUndo");
    EXPECT_EQ(doc().object("Memo2")->font.family(), "Arial");
    // Left on that face, only the size changes: the template keeps naming Arial.
    doc().select({"Memo2"});
    // The answer keeps the resolved face and changes only the size, so the stored family must stay
    // the template's name rather than become the resolved one.
    QFont bigger(drawnIn);
    bigger.setPixelSize(16);
    scripted->fontAnswers.enqueue(bigger);
    QTest::mouseClick(inspector<QPushButton>("Font"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(doc().object("Memo2")->font.family(), "Arial");
    EXPECT_EQ(doc().object("Memo2")->font.pixelSize(), 16);

    // Other properties: alignment and the fill colour by name.
    doc().select({"Memo1"});
    auto* align = inspector<QComboBox>("HAlign");
    ASSERT_NE(align, nullptr);
    // Index 2 of the alignment combo stands for Center; the inspector applies on activated, so the
    // signal is emitted by hand after setting the index.
    align->setCurrentIndex(2);
    emit align->activated(2);
    QApplication::processEvents();
    EXPECT_EQ(doc().object("Memo1")->hAlign, HAlign::Center);
    auto* fill = inspector<QComboBox>("Color");
    // The colour is typed as hex text and applied when editing finishes, giving red ff, green ee
    // and blue 00.
    fill->setCurrentText("#ffee00");
    emit fill->lineEdit()->editingFinished();
    QApplication::processEvents();
    EXPECT_EQ(doc().object("Memo1")->fill, QColor(0xff, 0xee, 0x00));
    // Names stay unique; the selection follows a rename.
    scripted->expectMessages(1);
    typeInto("Name", "Memo2");
    EXPECT_EQ(scripted->messages().value(0), "Warning|The name \"Memo2\" cannot be used: it is empty or taken.");
    EXPECT_NE(doc().object("Memo1"), nullptr);
    // A valid rename keeps the object's properties and moves the selection to the new name.
    typeInto("Name", "memTitle");
    EXPECT_EQ(doc().selectedObjects(), QStringList{"memTitle"});
    EXPECT_EQ(doc().object("memTitle")->hAlign, HAlign::Center);
    // A band's properties when the band is selected, the page's when nothing is.
    doc().selectBand("MasterData1");
    // With a band selected the inspector shows band properties, so Height edits the band.
    typeInto("Height", "36");
    EXPECT_DOUBLE_EQ(doc().band("MasterData1")->height, 36);
    // With nothing selected the inspector shows the page; index 1 is landscape, which swaps the
    // paper size from 210 by 297 to 297 by 210.
    doc().clearSelection();
    auto* orientation = inspector<QComboBox>("Orientation");
    ASSERT_NE(orientation, nullptr);
    orientation->setCurrentIndex(1);
    emit orientation->activated(1);
    QApplication::processEvents();
    EXPECT_TRUE(doc().page().landscape);
    EXPECT_DOUBLE_EQ(doc().page().paperWidth, 297);
    EXPECT_DOUBLE_EQ(doc().page().paperHeight, 210);
}

// Opens the expression editor from a band's FilterButton, checks that a bad expression keeps it
// open with the checker's message, reads the user function list and a description, then accepts a
// valid filter.
TEST_F(DesignerWorkTest, TheExpressionEditorListsWhatCanBeUsedAndRejectsABadExpressionWithItsMessage) {
    binding->StartNewReport();
    open();
    trigger("actAddMasterData");
    // Filled by the callback while the editor is open and checked once the click that opened it
    // returns.
    QString message, check, description;
    QStringList userFunctions;
    scripted->expectMessages(1);
    ModalWatcher watch("frmExpressionEditor", [&](QWidget* w) {
        auto* editor = qobject_cast<TfrmExpressionEditor*>(w);
        // The trailing open parenthesis leaves the expression incomplete; lblCheck shows the
        // checker's verdict as the text is typed.
        QTest::keyClicks(editor->memExpression, "<frxDBDataset1.\"time_in\"> > (");
        check = editor->lblCheck->text();
        // OK on a bad expression shows a warning and leaves the editor open; the message was
        // expected, so the callback can go on and read it.
        QTest::mouseClick(editor->btnOK, Qt::LeftButton);
        EXPECT_TRUE(editor->isVisible()) << "a bad expression is not taken";
        message = scripted->messages().value(0);
        const QList<QTreeWidgetItem*> found =
            editor->tvExpressionItems->findItems("Userfunctions", Qt::MatchExactly | Qt::MatchRecursive);
        if (!found.isEmpty()) {
            for (int i = 0; i < found[0]->childCount(); ++i) userFunctions << found[0]->child(i)->text(0);
            // child(1) is the second user function, FormatTime, whose signature and help line
            // appear in lblDescription.
            editor->tvExpressionItems->setCurrentItem(found[0]->child(1));
            description = editor->lblDescription->text();
        }
        // A complete comparison is accepted, closes the editor and becomes the band's filter.
        editor->memExpression->setPlainText("<frxDBDataset1.\"time_in\"> > 46000");
        QTest::mouseClick(editor->btnOK, Qt::LeftButton);
    });
    doc().selectBand("MasterData1");
    QTest::mouseClick(inspector<QToolButton>("FilterButton"), Qt::LeftButton);
    ASSERT_TRUE(watch.fired());
    EXPECT_FALSE(check.isEmpty());
    EXPECT_NE(check, "The expression is correct.");
    EXPECT_EQ(message, "Warning|" + check) << "OK shows the same message as the check";
    EXPECT_EQ(userFunctions, (QStringList{"WeekDayName", "FormatTime", "FormatDate", "FormatCurr", "FormatDec",
                                          "FirstWord", "HLTrim"}));
    EXPECT_EQ(description, "function FormatTime(atime: TDateTime): string\nreturns string version of passed time");
    EXPECT_EQ(doc().band("MasterData1")->filter, "<frxDBDataset1.\"time_in\"> > 46000");

    // The check of a text with [expressions], as typed.
    EXPECT_TRUE(TfrmExpressionEditor::CheckText(TfrmExpressionEditor::Mode::Text, "Total [1 + ]").size() > 0);
    EXPECT_TRUE(TfrmExpressionEditor::CheckText(TfrmExpressionEditor::Mode::Text, "Total [1 + 2]").isEmpty());
}

// Covers the Variables dialog's Check SQL button and a template whose queries write: errors are
// reported and rows are never changed.
TEST_F(DesignerWorkTest, TheQueryCheckShowsTheStoresErrorAndNothingTheDesignerRunsCanWrite) {
    open();
    // One message is expected for each of the three Check SQL presses.
    scripted->expectMessages(3);
    ModalWatcher watch("frmVariables", [&](QWidget* w) {
        auto* dialog = qobject_cast<TfrmVariables*>(w);
        dialog->SetValue("SQL", "select no_such_column from employees");
        QTest::mouseClick(dialog->btnCheckSQL, Qt::LeftButton);
        // The store refuses the delete with an error; the employee count below confirms nothing
        // was removed.
        dialog->SetValue("SQL", "delete from employees");
        QTest::mouseClick(dialog->btnCheckSQL, Qt::LeftButton);
        dialog->SetValue("SQL", kHoursSql);
        QTest::mouseClick(dialog->btnCheckSQL, Qt::LeftButton);
        // Cancel leaves the template without an SQL variable even though the dialog edited it.
        QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
    });
    trigger("actVariables");
    ASSERT_TRUE(watch.fired());
    const QStringList shown = scripted->messages();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[0].contains("ADO Error 1 of 1:") && shown[0].contains("no_such_column"))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[1].contains("ADO Error 1 of 1:")) << shown[1].toStdString();
    EXPECT_EQ(shown[2], "Information|The query is correct. Its fields: employee_name, hours");
    EXPECT_EQ(value("SELECT COUNT(*) FROM employees").toInt(), 2) << "the check did not delete";
    EXPECT_TRUE(doc().reportTemplate().findVariable("SQL") == nullptr) << "Cancel changes nothing";

    // A template whose query writes: the data tree shows the error and the preview does not write.
    setVariables({{"SQL", "update employees set employee_name = 'X'"}, {"SubSQL", "delete from time_audit"}});
    const auto& sources = designer->DataTree()->Sources();
    ASSERT_EQ(sources.size(), 2);
    EXPECT_FALSE(sources[0].Error.isEmpty());
    EXPECT_FALSE(sources[1].Error.isEmpty());
    // Clearing shown lets messageCount count only what the preview reports; at least one error
    // appears when it runs.
    scripted->shown.clear();
    scripted->expectMessages(2);
    trigger("actPreview");
    EXPECT_GE(scripted->messageCount(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM employees WHERE employee_name = 'X'").toInt(), 0);
    // All three seeded intervals remain.
    EXPECT_EQ(value("SELECT COUNT(*) FROM time_audit").toInt(), 3);
    // Preview windows are top-level and not modal, so they are closed here so none outlives the
    // test.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<reportengine::ReportPreview*>(w)) w->close();
}

// Preview opens a separate top-level window while the designer stays visible and the document
// stays unsaved.
TEST_F(DesignerWorkTest, PreviewRunsTheTemplateAsDesignedWithoutLeavingTheDesigner) {
    open();
    setVariables({{"SQL", kHoursSql}});
    trigger("actAddMasterData");
    ASSERT_TRUE(dropField("frxDBDataset1", "employee_name", "MasterData1", {0, 0}));
    trigger("actPreview");
    reportengine::ReportPreview* preview = nullptr;
    // The preview is found among the top-level widgets; the last visible one wins.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<reportengine::ReportPreview*>(w); p && p->isVisible()) preview = p;
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->pageCount(), 1);
    // findNext searches the prepared pages for the text.
    EXPECT_TRUE(preview->findNext("Bob Chen"));
    EXPECT_TRUE(designer->isVisible());
    EXPECT_TRUE(doc().isModified()) << "previewing saves nothing";
    preview->close();
}

// Edits a template from the reports window: the window's date range and employee choice feed the
// designer's preview, and saving writes back the same bytes.
TEST_F(DesignerWorkTest, EditReportPreviewsWithTheWindowsDatesAndChoicesAndSavesTheTemplateAsItWas) {
    const QString file = reports + "Range.fr3";
    // The template defines SQL and a blank varDateFrom; its title prints both date variables,
    // which the reports window fills for the run.
    WriteTemplate(file, {{{"SQL",
                           "select employees.employee_name, time_audit.time_in from time_audit inner join employees "
                           "on employees.id = time_audit.employee_id"},
                          {"varDateFrom", "''"}},
                         {"From [varDateFrom] to [varDateTo]"},
                         {"[frxDBDataset1.\"employee_name\"]"}});
    // Keeps the file's bytes to compare after the designer saves.
    QFile original(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    TfrmReports window(*config, *dm);
    window.show();
    // Selects the first template under the first category node.
    window.tvReports->setCurrentItem(window.tvReports->topLevelItem(0)->child(0));
    window.dedtFrom->setDate(QDate(2026, 3, 1));
    window.dedtTo->setDate(QDate(2026, 3, 31));
    const QList<QTreeWidgetItem*> bob = window.tvFilters->findItems("Bob Chen", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(bob.size(), 1);
    // Selecting Bob in the filter tree limits the run to his rows, so Ann must not appear.
    bob[0]->setSelected(true);
    // others starts true so that a preview which never appears fails its check.
    bool found = false, employees = false, others = true;
    QStringList fields;
    ModalWatcher watch("frmDesigner", [&](QWidget* w) {
        auto* d = qobject_cast<TfrmDesigner*>(w);
        for (const QString& f : d->DataTree()->Sources().value(0).Fields) fields << f;
        // The actions are called directly because this callback runs while the modal designer is
        // open.
        d->actPreviewExecute();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* p = qobject_cast<reportengine::ReportPreview*>(top); p && p->isVisible()) {
                // The dates appear in the day/month/year form the reports window wrote into the
                // run's variables.
                found = p->findNext("From 01/03/2026 to 31/03/2026");
                employees = p->findNext("Bob Chen");
                p->setCurrentPage(1);
                others = p->findNext("Ann Baker");
                p->close();
            }
        }
        // Saving then rejecting closes the designer; the file must equal the original, so run-time
        // values are kept out of the template.
        d->actSaveExecute();
        d->reject();
    });
    window.btnEditReport->trigger();
    ASSERT_TRUE(watch.fired());
    EXPECT_EQ(fields, (QStringList{"employee_name", "time_in"}));
    EXPECT_TRUE(found) << "the preview shows the dates the reports window wrote";
    EXPECT_TRUE(employees);
    EXPECT_FALSE(others) << "the preview keeps the reports window's choice of employees";
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), bytes) << "the dates of this run are not saved into the template";
}

// Builds a new report from the reports window, saves it, reopens it through Edit Report and checks
// the preview gives the same page count and rows.
TEST_F(DesignerWorkTest, ANewReportSavedAndReopenedPreviewsTheSamePages) {
    const qint64 cara = addEmployee("Cara Diaz");
    // Adds five intervals a day for 28 days, 140 rows for Cara, so the report runs past one page.
    for (int day = 1; day <= 28; ++day)
        for (int hour = 7; hour < 17; hour += 2)
            addInterval(cara, QDateTime(QDate(2026, 2, day), QTime(hour, 0)),
                        QDateTime(QDate(2026, 2, day), QTime(hour + 1, 30)));
    TfrmReports window(*config, *dm);
    window.show();
    const QString file = reports + "Arrivals.fr3";
    // Previews the report in the designer: its page count and the text of its rows.
    const auto previewPages = [&](TfrmDesigner* d, int* pages, QString* rows) {
        d->actPreviewExecute();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<reportengine::ReportPreview*>(top); p && p->isVisible()) {
                *pages = p->pageCount();
                p->close();
            }
        *rows = reportengine::csvText(binding->frxReport1.prepared());
    };

    int builtPages = 0, reopenedPages = 0;
    QString builtRows, reopenedRows;
    ModalWatcher build("frmDesigner", [&](QWidget* w) {
        // The fixture's helpers work on `designer`, which only borrows the window here.
        designer.reset(qobject_cast<TfrmDesigner*>(w));
        designer->Action("actAddMasterData")->trigger();
        EXPECT_TRUE(dropField("frxDBDataset1", "time_in", "MasterData1", {0, 0}));
        previewPages(designer.get(), &builtPages, &builtRows);
        scripted->fileAnswers.enqueue(file);
        designer->Action("actSaveAs")->trigger();
        designer.release()->reject();
    });
    QTest::mouseClick(window.findChild<QToolButton*>("btnNewReport"), Qt::LeftButton);
    ASSERT_TRUE(build.fired());
    // More than one page confirms the seeded rows overflow a page.
    ASSERT_GT(builtPages, 1);

    // A new report saved without editing its variables keeps the default query.
    EXPECT_EQ(ReportTemplate::fromFile(file).findVariable("SQL")->value, "SELECT * From time_audit");
    // Refresh makes the just-saved file appear in the template tree.
    QTest::mouseClick(window.findChild<QToolButton*>("btnRefreshReportlist"), Qt::LeftButton);
    const QList<QTreeWidgetItem*> entry =
        window.tvReports->findItems("Arrivals", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(entry.size(), 1);
    window.tvReports->setCurrentItem(entry[0]);
    // A range wide enough that the date filter keeps every seeded row.
    window.dedtFrom->setDate(QDate(2026, 1, 1));
    window.dedtTo->setDate(QDate(2026, 12, 31));
    QStringList fields;
    ModalWatcher reopen("frmDesigner", [&](QWidget* w) {
        auto* d = qobject_cast<TfrmDesigner*>(w);
        fields = d->DataTree()->Sources().value(0).Fields;
        previewPages(d, &reopenedPages, &reopenedRows);
        d->reject();
    });
    QTest::mouseClick(window.findChild<QToolButton*>("btnEditReport"), Qt::LeftButton);
    ASSERT_TRUE(reopen.fired());
    EXPECT_TRUE(fields.contains("time_in")) << fields.join(",").toStdString();
    EXPECT_EQ(reopenedPages, builtPages);
    EXPECT_EQ(reopenedRows, builtRows);
    // The save dialog is the only dialog shown, so no warning or error arose.
    EXPECT_TRUE(scripted->shown.size() == 1 && scripted->shown[0].kind == "save")
        << scripted->messages().join('\n').toStdString();
}

}  // namespace
