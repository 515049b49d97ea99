/*
 * Checks the designer's main paths: creating and editing from the reports window, adding and
 * sizing bands, and inserting, moving and arranging objects. It also covers the clipboard, the
 * open, save and close prompts, and round-tripping templates. Tests use the DesignerTest fixture
 * helpers. open() gives the designer under test, trigger() fires a named action, and view() with
 * scale() maps document units to page-widget pixels. Answers are queued on the scripted prompts
 * before any action that asks. Results are read from the designer's document model after each user
 * action; file checks compare saved bytes or reload the template with ReportTemplate::fromFile.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "DesignerFixture.h"
#include "ModalDialogs.h"
#include "reports/ui/fReports.h"

using namespace reportengine;
using namespace reportengine::designer;

namespace {

TEST_F(DesignerTest, NewReportOpensAnEmptyA4PageAndEditReportTheSelectedTemplate) {
    const QString file = reports + "Staff.fr3";
    // Writes Staff.fr3 with an SQL variable, one title text and a master text bound to
    // employee_name.
    WriteTemplate(file,
                  {{{"SQL", "select employee_name from employees"}}, {"Staff"}, {"[frxDBDataset1.\"employee_name\"]"}});
    TfrmReports window(*config, *dm);
    window.show();
    ASSERT_TRUE(window.btnNewReport->isEnabled());

    QStringList seen;
    // The designer opens modally. The watcher records what it shows, then rejects it so the modal
    // run ends.
    ModalWatcher watchNew("frmDesigner", [&](QWidget* w) {
        auto* designer = qobject_cast<TfrmDesigner*>(w);
        const ReportPage& page = designer->Document().page();
        seen << designer->windowTitle() << QString::number(page.paperWidth) << QString::number(page.paperHeight)
             << QString::number(page.leftMargin) << QString::number(page.topMargin)
             << QString::number(page.bands.size()) << page.node.attribute("PaperSize")
             << QString::number(designer->Document().reportTemplate().variables.size())
             << designer->Document().reportTemplate().findVariable("SQL")->value;
        designer->reject();
    });
    window.btnNewReport->trigger();
    EXPECT_TRUE(watchNew.fired());
    // A new report is untitled, on a 210 by 297 page with margins of 10 and no bands, and has one
    // variable holding a default query.
    EXPECT_EQ(seen, (QStringList{"Report Designer - Untitled", "210", "297", "10", "10", "0", "9", "1",
                                 "SELECT * From time_audit"}))
        << "a new report holds the query it shows";

    seen.clear();
    // Edit opens the template selected in the reports tree.
    window.tvReports->setCurrentItem(window.tvReports->topLevelItem(0)->child(0));
    ModalWatcher watchEdit("frmDesigner", [&](QWidget* w) {
        auto* designer = qobject_cast<TfrmDesigner*>(w);
        seen << designer->windowTitle() << designer->Document().fileName()
             << designer->Document().bandNamesInOrder().join(",");
        designer->reject();
    });
    window.btnEditReport->trigger();
    EXPECT_TRUE(watchEdit.fired());
    EXPECT_EQ(seen, (QStringList{"Report Designer - Staff.fr3", file, "ReportTitle1,MasterData1"}));
}

TEST_F(DesignerTest, BandsAreAddedInTheirPlaceDrawnAsCaptionedStripsAndSizedByTheirLowerEdge) {
    TfrmDesigner& d = open();
    // The bands are added in mixed order, and the designer places each one by its kind, not by the
    // order of adding.
    trigger("actAddPageFooter");
    trigger("actAddMasterData");
    trigger("actAddReportTitle");
    trigger("actAddReportSummary");
    EXPECT_EQ(doc().bandNamesInOrder(), (QStringList{"ReportTitle1", "MasterData1", "ReportSummary1", "PageFooter1"}));
    // The new master band is bound to frxDBDataset1.
    EXPECT_EQ(doc().band("MasterData1")->dataSetName, "frxDBDataset1");

    // Each band is drawn with its caption strip above it; the selected band's strip is darker.
    const QImage shot = d.PageView()->grab().toImage();
    // Samples the caption strip's colour 9 document units above a band's top and 2 pixels in from
    // its left.
    auto stripColour = [&](const QString& name) {
        const QRectF area = view()->bandWidgetRect(name);
        return shot.pixelColor(QPoint(int(area.left()) + 2, int(area.top() - 9 * scale())));
    };
    EXPECT_EQ(stripColour("MasterData1"), QColor(0xDD, 0xE6, 0xF2));
    EXPECT_EQ(stripColour("ReportSummary1"), QColor(0x9C, 0xB9, 0xE0)) << "the band added last is selected";
    EXPECT_EQ(shot.pixelColor(view()->bandWidgetRect("MasterData1").center().toPoint()), QColor(Qt::white));

    // Drag the master band's lower edge 40 units down: it grows, the bands below follow.
    const QRectF band = view()->bandWidgetRect("MasterData1");
    const double summaryTop = doc().band("ReportSummary1")->top;
    // Drags the master's lower edge down by 40 units converted with scale(). Its height becomes
    // 60, so it started at 20, and the summary below moves down by the same 40.
    drag(QPointF(band.center().x(), band.bottom()), QPointF(band.center().x(), band.bottom() + 40 * scale()));
    EXPECT_DOUBLE_EQ(doc().band("MasterData1")->height, 60);
    EXPECT_DOUBLE_EQ(doc().band("ReportSummary1")->top, summaryTop + 40);

    // Remove the selected band; undo brings it back in its place.
    doc().selectBand("ReportSummary1");
    trigger("actRemoveBand");
    EXPECT_EQ(doc().bandNamesInOrder(), (QStringList{"ReportTitle1", "MasterData1", "PageFooter1"}));
    trigger("actUndo");
    EXPECT_EQ(doc().bandNamesInOrder(), (QStringList{"ReportTitle1", "MasterData1", "ReportSummary1", "PageFooter1"}));
}

TEST_F(DesignerTest, TextsAreInsertedMovedAndSizedWithMouseAndKeysWithUndoAndRedo) {
    open();
    trigger("actAddMasterData");
    trigger("actInsertText");
    const QRectF band = view()->bandWidgetRect("MasterData1");
    // Clicks 41 units in from the band's left edge. The new text snaps to the grid at 40.
    QTest::mouseClick(view(), Qt::LeftButton, {}, (band.topLeft() + QPointF(41 * scale(), 1)).toPoint());
    ASSERT_EQ(doc().selectedObjects(), QStringList{"Memo1"});
    const ReportObject* memo = doc().object("Memo1");
    EXPECT_EQ(memo->geometry, QRectF(40, 0, 100, 18)) << "snapped to the grid";
    EXPECT_EQ(memo->font.family(), "Arial");
    EXPECT_EQ(memo->font.pixelSize(), 13);

    // Drag it 20 units right.
    const QRectF r = view()->objectWidgetRect("Memo1");
    drag(r.center(), r.center() + QPointF(20 * scale(), 0));
    // The 20-unit drag moves it from 40 to 60.
    EXPECT_EQ(doc().object("Memo1")->geometry, QRectF(60, 0, 100, 18));
    // Its right grip 40 units further.
    const QRectF moved = view()->objectWidgetRect("Memo1");
    drag(QPointF(moved.right(), moved.center().y()), QPointF(moved.right() + 40 * scale(), moved.center().y()));
    EXPECT_EQ(doc().object("Memo1")->geometry, QRectF(60, 0, 140, 18));
    // Keys: right moves by the grid, Ctrl+right by one unit, Shift+down makes it higher.
    QTest::keyClick(view(), Qt::Key_Right);
    QTest::keyClick(view(), Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(view(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(doc().object("Memo1")->geometry, QRectF(65, 0, 140, 22));

    // Each undo reverses one step, newest first: the height, the one-unit move, the grid move, the
    // resize, then the drag.
    for (const QRectF& expected : {QRectF(65, 0, 140, 18), QRectF(64, 0, 140, 18), QRectF(60, 0, 140, 18),
                                   QRectF(60, 0, 100, 18), QRectF(40, 0, 100, 18)}) {
        trigger("actUndo");
        EXPECT_EQ(doc().object("Memo1")->geometry, expected);
    }
    trigger("actUndo");
    EXPECT_EQ(doc().object("Memo1"), nullptr) << "the insertion is undone too";
    trigger("actRedo");
    // Two redos bring back the insertion and then the drag, giving (60, 0, 100, 18).
    trigger("actRedo");
    EXPECT_EQ(doc().object("Memo1")->geometry, QRectF(60, 0, 100, 18));
}

TEST_F(DesignerTest, SavedTemplatesLoadAgainAndUnchangedOnesStayByteForByte) {
    open();
    trigger("actAddMasterData");
    doc().insertObject(ObjectKind::Memo, "MasterData1", QRectF(8, 0, 120, 18),
                       [](ReportObject& o) { o.text = "Hello [frxDBDataset1.\"employee_name\"]"; });
    const QString file = reports + "Hello";
    // The name is queued without an extension, and the save adds .fr3.
    scripted->fileAnswers.enqueue(file);
    trigger("actSave");
    ASSERT_TRUE(QFile::exists(file + ".fr3")) << "the extension is added";
    EXPECT_FALSE(doc().isModified());
    EXPECT_EQ(designer->windowTitle(), "Report Designer - Hello.fr3");

    const ReportTemplate back = ReportTemplate::fromFile(file + ".fr3");
    ASSERT_EQ(back.pages.size(), 1u);
    ASSERT_EQ(back.pages[0].bands.size(), 1u);
    EXPECT_EQ(back.pages[0].bands[0].objects[0].text, "Hello [frxDBDataset1.\"employee_name\"]");
    EXPECT_EQ(back.dataSetNames, QStringList{"frxDBDataset1"});

    // Every shipped template opened and saved again without an edit is the same file.
    QDirIterator it(QStringLiteral(PRESENZO_SOURCE_DIR "/resources/data/Reports"), {"*.fr3"}, QDir::Files,
                    QDirIterator::Subdirectories);
    int count = 0;
    while (it.hasNext()) {
        const QString shipped = it.next();
        QFile original(shipped);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        doc().load(shipped);
        const QString copy = reports + QFileInfo(shipped).fileName();
        doc().saveAs(copy);
        QFile saved(copy);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), original.readAll()) << shipped.toStdString();
        ++count;
    }
    // At least seven shipped templates must be found, so an empty or misplaced folder cannot pass.
    EXPECT_GE(count, 7);
}

TEST_F(DesignerTest, ClosingWithUnsavedChangesAsksFirst) {
    open();
    trigger("actAddMasterData");
    // Cancel is queued for the save question that Close will ask.
    scripted->answers.enqueue(mb::IDCANCEL);
    // File | Close asks the same question.
    QAction* close = nullptr;
    // Close counts only when some top-level menu of the menu bar holds the action.
    for (QAction* menu : designer->findChild<QMenuBar*>("mnuDesigner")->actions())
        if (menu->menu() && menu->menu()->actions().contains(designer->Action("actClose")))
            close = designer->Action("actClose");
    ASSERT_NE(close, nullptr) << "Close is in a menu";
    // It must also be the last entry of the first menu.
    EXPECT_EQ(designer->findChild<QMenuBar*>("mnuDesigner")->actions().first()->menu()->actions().last(), close)
        << "the File menu ends with Close";
    close->trigger();
    EXPECT_TRUE(designer->isVisible()) << "Cancel keeps the designer open";
    ASSERT_EQ(scripted->messageCount(), 1);
    EXPECT_EQ(scripted->messages().first(), "Confirmation|Save changes to the report?");
    // Second try: Yes and then a file name are queued. reject asks the same question, saves to
    // Kept.fr3 and closes.
    scripted->answers.enqueue(mb::IDYES);
    scripted->fileAnswers.enqueue(reports + "Kept.fr3");
    designer->reject();
    EXPECT_FALSE(designer->isVisible());
    EXPECT_TRUE(QFile::exists(reports + "Kept.fr3"));
}

}  // namespace

namespace {

TEST_F(DesignerTest, ArrangingCommandsActOnTheSelection) {
    open();
    trigger("actAddPageHeader");
    trigger("actAddMasterData");
    // Three objects: Memo1 at (10, 2, 100, 18), Memo2 at (200, 0, 60, 12) and Shape1 at (400, 4,
    // 30, 10).
    doc().insertObject(ObjectKind::Memo, "MasterData1", QRectF(10, 2, 100, 18));
    doc().insertObject(ObjectKind::Memo, "MasterData1", QRectF(200, 0, 60, 12));
    doc().insertObject(ObjectKind::Shape, "MasterData1", QRectF(400, 4, 30, 10));

    // A rubber band around the first two selects them, and only them.
    const QRectF first = view()->objectWidgetRect("Memo1");
    const QRectF second = view()->objectWidgetRect("Memo2");
    const double bandTop = view()->bandWidgetRect("MasterData1").top();
    // The rubber band starts 4 pixels left of Memo1, just below the band's top, and ends just past
    // Memo2's bottom-right. Shape1 at 400 lies outside it.
    drag(QPointF(first.left() - 4, bandTop + 1), second.bottomRight() + QPointF(4, 3));
    EXPECT_EQ(doc().selectedObjects(), (QStringList{"Memo1", "Memo2"}));
    // Shift-click adds the shape.
    QTest::mouseClick(view(), Qt::LeftButton, Qt::ShiftModifier, view()->objectWidgetRect("Shape1").center().toPoint());
    EXPECT_EQ(doc().selectedObjects(), (QStringList{"Memo1", "Memo2", "Shape1"}));

    struct Case {
        const char* action;
        QRectF memo2, shape1;
    } cases[] = {
        {"actAlignLeft", QRectF(10, 0, 60, 12), QRectF(10, 4, 30, 10)},
        {"actAlignTop", QRectF(200, 2, 60, 12), QRectF(400, 2, 30, 10)},
        {"actAlignRight", QRectF(50, 0, 60, 12), QRectF(80, 4, 30, 10)},
        {"actAlignBottom", QRectF(200, 8, 60, 12), QRectF(400, 10, 30, 10)},
        {"actCenterHorizontally", QRectF(30, 0, 60, 12), QRectF(45, 4, 30, 10)},
        {"actSameWidth", QRectF(200, 0, 100, 12), QRectF(400, 4, 100, 10)},
        {"actSameHeight", QRectF(200, 0, 60, 18), QRectF(400, 4, 30, 18)},
        {"actSameSize", QRectF(200, 0, 100, 18), QRectF(400, 4, 100, 18)},
    };
    // Each command aligns or sizes the others to Memo1, which stays put. Align right gives Memo2
    // 110-60=50, and centring gives Memo2 60-30=30 and Shape1 60-15=45. Align bottom gives Memo2
    // 20-12=8. Each command is undone before the next.
    for (const Case& c : cases) {
        trigger(c.action);
        EXPECT_EQ(doc().object("Memo2")->geometry, c.memo2) << c.action;
        EXPECT_EQ(doc().object("Shape1")->geometry, c.shape1) << c.action;
        EXPECT_EQ(doc().object("Memo1")->geometry, QRectF(10, 2, 100, 18)) << c.action << ": the first one stays";
        trigger("actUndo");
    }

    // Copy and paste into the page header: new names, same texts; cut removes.
    doc().select({"Memo1", "Memo2"});
    trigger("actCopy");
    doc().selectBand("PageHeader1");
    trigger("actPaste");
    // Pasting into a selected band gives new names, Memo3 and Memo4.
    EXPECT_EQ(doc().selectedObjects(), (QStringList{"Memo3", "Memo4"}));
    EXPECT_EQ(doc().bandOfObject("Memo3"), "PageHeader1");
    trigger("actCut");
    EXPECT_EQ(doc().object("Memo3"), nullptr);
    doc().select({"Shape1"});
    trigger("actPaste");
    // With an object selected, paste goes into that object's band.
    EXPECT_EQ(doc().bandOfObject("Memo3"), "MasterData1") << "pasted into the band of the selected object";
    doc().select({"Memo3", "Memo4"});
    QTest::keyClick(view(), Qt::Key_Delete);
    EXPECT_EQ(doc().object("Memo4"), nullptr);

    // Z-order: the selection goes over or under the other objects of its band.
    doc().insertObject(ObjectKind::Memo, "MasterData1", QRectF(0, 0, 30, 10));
    doc().select({"Memo1"});
    trigger("actBringToFront");
    auto names = [&] {
        QStringList list;
        for (const ReportObject& o : doc().band("MasterData1")->objects) list << o.name;
        return list;
    };
    // Bring to front moves Memo1 to the end of the band's object list.
    EXPECT_EQ(names(), (QStringList{"Memo2", "Shape1", "Memo3", "Memo1"}));
    doc().select({"Memo3", "Shape1"});
    trigger("actSendToBack");
    // Send to back moves Memo3 and Shape1 to the start in their list order, Shape1 then Memo3, not
    // in the order they were selected.
    EXPECT_EQ(names(), (QStringList{"Shape1", "Memo3", "Memo2", "Memo1"}));
    // A right click selects what it is on, for the page's menu.
    QTest::mouseClick(view(), Qt::RightButton, {}, view()->objectWidgetRect("Memo2").center().toPoint());
    EXPECT_EQ(doc().selectedObjects(), QStringList{"Memo2"});
    // The page view carries the arrange actions, so its context menu offers them.
    EXPECT_TRUE(view()->actions().contains(designer->Action("actBringToFront")));

    // Dragging an object onto another band moves it there.
    const QRectF shape = view()->objectWidgetRect("Shape1");
    const QRectF header = view()->bandWidgetRect("PageHeader1");
    doc().select({"Shape1"});
    // A vertical drag to the header's centre moves the shape into that band, and undo returns it.
    drag(shape.center(), QPointF(shape.center().x(), header.center().y()));
    EXPECT_EQ(doc().bandOfObject("Shape1"), "PageHeader1");
    trigger("actUndo");
    EXPECT_EQ(doc().bandOfObject("Shape1"), "MasterData1");
}

TEST_F(DesignerTest, EveryKindOfObjectComesFromTheToolBar) {
    open();
    trigger("actAddReportTitle");
    // Each insert fires the tool action, then clicks 2 pixels into the title band, and returns the
    // first selected object.
    const QPoint place = view()->bandWidgetRect("ReportTitle1").topLeft().toPoint() + QPoint(2, 2);
    auto insert = [&](const char* action) {
        trigger(action);
        QTest::mouseClick(view(), Qt::LeftButton, {}, place);
        return doc().object(doc().selectedObjects().value(0));
    };
    EXPECT_EQ(insert("actInsertLine")->kind, ObjectKind::Line);
    EXPECT_EQ(insert("actInsertRectangle")->shape, ShapeKind::Rectangle);
    EXPECT_EQ(insert("actInsertRoundRectangle")->shape, ShapeKind::RoundRectangle);
    EXPECT_EQ(insert("actInsertEllipse")->shape, ShapeKind::Ellipse);
    EXPECT_EQ(insert("actInsertCheckBox")->kind, ObjectKind::CheckBox);
    EXPECT_EQ(insert("actSysPageOfCount")->text, "Page [Page#] of [TotalPages#]");
    EXPECT_EQ(insert("actSysDate")->kind, ObjectKind::SysMemo);

    // An 8 by 6 PNG filled with one colour is written and then chosen through the scripted file
    // prompt.
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    const QString file = dataFolder() + "logo.png";
    ASSERT_TRUE(picture.save(file));
    scripted->fileAnswers.enqueue(file);
    const ReportObject* inserted = insert("actInsertPicture");
    ASSERT_EQ(inserted->kind, ObjectKind::Picture);
    EXPECT_EQ(inserted->picture.size(), QSize(8, 6));

    // The picture is stored in the template.
    scripted->fileAnswers.enqueue(reports + "Logo.fr3");
    trigger("actSaveAs");
    const ReportTemplate back = ReportTemplate::fromFile(reports + "Logo.fr3");
    const auto& objects = back.pages[0].bands[0].objects;
    // Seven earlier inserts plus the picture make eight objects. A pixel of the last one shows the
    // image data itself was stored.
    ASSERT_EQ(objects.size(), 8u);
    EXPECT_EQ(objects.back().picture.pixelColor(2, 2), QColor(200, 30, 30));

    // Zoom: any percent, and the page width fills the view.
    designer->cboZoom->setCurrentText("150%");
    // 150% sets the zoom to 1.5. Page width makes the view as wide as the scroll area's viewport,
    // within 2 pixels.
    EXPECT_DOUBLE_EQ(view()->zoom(), 1.5);
    designer->cboZoom->setCurrentText("Page width");
    EXPECT_NEAR(view()->width(), designer->findChild<QScrollArea*>("sbxDesignPage")->viewport()->width(), 2);
}

TEST_F(DesignerTest, OpenAndNewAskAboutUnsavedChangesFirst) {
    const QString file = reports + "Other.fr3";
    WriteTemplate(file, {{}, {"Other"}, {}});
    open();
    trigger("actAddMasterData");
    // No is queued for the save question, then the file to open.
    scripted->answers.enqueue(mb::IDNO);
    scripted->fileAnswers.enqueue(file);
    trigger("actOpen");
    EXPECT_EQ(scripted->messages(), QStringList{"Confirmation|Save changes to the report?"});
    ASSERT_EQ(scripted->shown.last().kind, "open");
    // The open prompt's recorded text is its starting folder.
    EXPECT_EQ(scripted->shown.last().text, reports) << "Open starts in the reports folder";
    EXPECT_EQ(doc().fileName(), file);
    EXPECT_EQ(doc().bandNamesInOrder(), QStringList{"ReportTitle1"});
    EXPECT_EQ(designer->windowTitle(), "Report Designer - Other.fr3");

    trigger("actAddPageFooter");
    // Cancel on New keeps the current report. No on the second New discards the edits and starts
    // empty, with an empty undo history.
    scripted->answers.enqueue(mb::IDCANCEL);
    trigger("actNew");
    EXPECT_EQ(doc().fileName(), file) << "Cancel keeps the report";
    scripted->answers.enqueue(mb::IDNO);
    trigger("actNew");
    EXPECT_TRUE(doc().fileName().isEmpty());
    EXPECT_TRUE(doc().page().bands.empty());
    EXPECT_FALSE(designer->Action("actUndo")->isEnabled()) << "a new report starts a new history";
}

TEST_F(DesignerTest, OpeningATemplateSaysOnceWhatCannotBeDrawnAndSavingKeepsIt) {
    const QString file = reports + "Brought.fr3";
    // A hand-written template holding a gradient object that the designer cannot draw.
    const QByteArray xml = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="2024.1">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Left="0" Top="20" Width="718" Height="40">
      <TfrxMemoView Name="Title" Left="0" Top="0" Width="300" Height="20" Text="Brought along"/>
      <TfrxGradientView Name="Shade" Left="310" Top="0" Width="100" Height="20" BeginColor="255"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>
)";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(xml);
    out.close();
    open();
    scripted->fileAnswers.enqueue(file);
    // Opening must show one information message that lists each undrawable object by name and
    // type.
    scripted->expectMessages(1);
    trigger("actOpen");
    EXPECT_EQ(
        scripted->messages(),
        QStringList{"Information|This template holds objects that this program cannot draw. They are left out of "
                    "the printed report and kept unchanged when the template is saved:\nShade (TfrxGradientView)"});
    EXPECT_EQ(doc().fileName(), file);
    // Saving without edits must write the same bytes back, gradient included.
    trigger("actSave");
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), xml);
}

}  // namespace
