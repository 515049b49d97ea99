/*
 * Drives a live designer window with keys, mouse clicks and queued prompt answers, and checks that
 * inspector edits, moved objects and the undo history reach the saved template as the user sees
 * them. Each test builds on the DesignerTest fixture. SetUp writes Staff.fr3 in the reports
 * folder. The helpers then open it through the designer's own Open command, select an object by
 * clicking it, and type into the inspector. savedText reads the written file back through
 * ReportTemplate. Prompts are answered by queuing values on the fixture's scripted object before
 * the action that asks, and the tests then read back which prompts were shown. A second designer,
 * when a test needs one, lives in the other member and is destroyed before the fixture's own
 * teardown.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTest>

#include "DesignerFixture.h"
#include "ModalDialogs.h"
#include "reportengine/ui/ReportPreview.h"
#include "reports/ui/fVariables.h"

using namespace reportengine;
using namespace reportengine::designer;

namespace {

// Texts nested deeper than a template may hold: opening a file with one fails as a whole.
QString tooDeep() { return "[" + QString(250, '(') + "1" + QString(250, ')') + "]"; }

// Reads a whole file as raw bytes for byte-for-byte comparisons. An absent or unreadable file
// gives an empty array instead of an error, so a compare against expected content fails visibly.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DesignerKeepsEditsTest : public DesignerTest {
protected:
    void SetUp() override {
        DesignerTest::SetUp();
        // Every test starts from this same file. Tests that need other content overwrite it with
        // WriteTemplate before opening it.
        file = reports + "Staff.fr3";
        // Going by the names and texts the tests check, the first entry holds the SQL variable,
        // and the second gives the title texts ReportTitle1Text0 ("Name") and ReportTitle1Text1
        // ("Hours"). The third gives a master-data text bound to employee_name.
        WriteTemplate(file, {{{"SQL", "select employee_name from employees"}},
                             {"Name", "Hours"},
                             {"[frxDBDataset1.\"employee_name\"]"},
                             {},
                             {},
                             {}});
    }
    void TearDown() override {
        // Marks the second designer's history clean so it counts as unmodified when reset destroys
        // it, and destroys it before the fixture's own teardown runs.
        if (other) other->Document().undoStack().setClean();
        other.reset();
        DesignerTest::TearDown();
    }

    // Opens the designer and, through its Open command, the template.
    void openFile(TfrmDesigner& d, const QString& path) {
        // Open asks for a file through the scripted prompts, so the path must be queued before the
        // action fires. A failed ASSERT here returns only from this helper, not from the calling
        // test.
        scripted->fileAnswers.enqueue(path);
        d.Action("actOpen")->trigger();
        ASSERT_EQ(d.Document().fileName(), path);
    }
    TfrmDesigner& openSecond() {
        // Builds an independent designer on the same binding and reports folder. It waits until
        // the window is on screen so later clicks and keys reach it. The unique_ptr member keeps
        // it alive until TearDown or a test resets it.
        other = std::make_unique<TfrmDesigner>(*binding, reports);
        other->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(other.get()));
        return *other;
    }
    // Keys pressed in the designer's active window, where its shortcuts work.
    void press(TfrmDesigner& d, const QKeySequence& keys) {
        // Shortcuts fire only in the active window, so the window is raised first.
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        // Keys go to the focused widget when it belongs to this designer, such as an inspector
        // editor left focused by typeWithoutEnter; otherwise they go to the designer itself.
        // processEvents then lets the shortcut's work finish before the test checks results.
        QWidget* target = QApplication::focusWidget() && QApplication::focusWidget()->window() == &d
                              ? QApplication::focusWidget()
                              : static_cast<QWidget*>(&d);
        QTest::keySequence(target, keys);
        QApplication::processEvents();
    }
    void clickObject(TfrmDesigner& d, const QString& name) {
        // Clicks the centre of the object's on-screen rectangle. An empty rectangle means the
        // object is not drawn, and the last assertion requires exactly that one object to end up
        // selected.
        const QRectF r = d.PageView()->objectWidgetRect(name);
        ASSERT_FALSE(r.isEmpty()) << name.toStdString();
        QTest::mouseClick(d.PageView(), Qt::LeftButton, {}, r.center().toPoint());
        ASSERT_EQ(d.Document().selectedObjects(), QStringList{name});
    }
    // Types into an inspector text of the designer without pressing Return; the editor keeps focus.
    QLineEdit* typeWithoutEnter(TfrmDesigner& d, const QString& property, const QString& text) {
        // The inspector's editor for the property must be a line edit. For any other widget, or
        // none, the helper records a failure and returns null, which callers that use the edit
        // check with ASSERT_NE.
        auto* edit = qobject_cast<QLineEdit*>(d.Inspector()->Editor(property));
        EXPECT_NE(edit, nullptr) << property.toStdString();
        if (!edit) return nullptr;
        d.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        edit->setFocus();
        // Selecting all first makes the typed text replace the current value. With an empty text
        // the old value is left selected, which the paste test relies on.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        return edit;
    }
    QString savedText(const QString& path, const QString& object) {
        // Reads the template back from disk, not from the open document, so the result shows what
        // a save really wrote. Only the first page is searched. A missing object gives a marker
        // text that no expectation equals, so the compare fails with a readable value.
        const ReportTemplate t = ReportTemplate::fromFile(path);
        for (const Band& b : t.pages.at(0).bands)
            for (const ReportObject& o : b.objects)
                if (o.name == object) return o.text;
        return "<no such object>";
    }

    QString file;
    std::unique_ptr<TfrmDesigner> other;
};

TEST_F(DesignerKeepsEditsTest, AValueTypedIntoTheInspectorIsSavedByCtrlSWithoutEnter) {
    open();
    openFile(*designer, file);
    clickObject(*designer, "ReportTitle1Text0");
    typeWithoutEnter(*designer, "Text", "Staff member");
    EXPECT_TRUE(designer->windowTitle().endsWith(" *")) << "a typed value is an unsaved change";
    // Ctrl+S is pressed while the inspector editor still has focus and no Return was pressed, so
    // the save itself must take in the pending value.
    press(*designer, QKeySequence::Save);
    EXPECT_EQ(savedText(file, "ReportTitle1Text0"), "Staff member");
    EXPECT_FALSE(doc().isModified());
    EXPECT_EQ(designer->windowTitle(), "Report Designer - Staff.fr3");
    EXPECT_EQ(scripted->messageCount(), 0);

    // The same with the Save button, and the preview shows what was typed.
    clickObject(*designer, "ReportTitle1Text1");
    typeWithoutEnter(*designer, "Text", "Hours worked");
    // Second route to the same save: the Save button on the File toolbar is clicked instead of the
    // shortcut.
    QTest::mouseClick(designer->findChild<QToolBar*>("tbDesignerFile")->widgetForAction(designer->Action("actSave")),
                      Qt::LeftButton);
    EXPECT_EQ(savedText(file, "ReportTitle1Text1"), "Hours worked");
    // A third value is typed and never saved, then previewed. The preview must show it, so preview
    // also picks up the pending edit.
    typeWithoutEnter(*designer, "Text", "Hours on the clock");
    designer->Action("actPreview")->trigger();
    ReportPreview* preview = nullptr;
    // The preview is looked up among the visible top-level widgets; if several match, the last one
    // wins.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<ReportPreview*>(w); p && p->isVisible()) preview = p;
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->findNext("Hours on the clock"));
    preview->close();
}

TEST_F(DesignerKeepsEditsTest, ClosingWithAValueTypedIntoTheInspectorAsksToSaveIt) {
    // Runs twice, once closing the window and once pressing Esc in the still-focused editor. Both
    // must ask the save question and, answered Yes, write the typed value and hide the designer.
    for (const bool closeButton : {true, false}) {
        SCOPED_TRACE(closeButton ? "close button" : "Esc");
        // The template is rewritten each round so the second round again starts from "Name".
        WriteTemplate(file, {{}, {"Name"}, {}, {}, {}, {}});
        open();
        openFile(*designer, file);
        clickObject(*designer, "ReportTitle1Text0");
        QLineEdit* edit = typeWithoutEnter(*designer, "Text", "Staff member");
        ASSERT_NE(edit, nullptr);
        // Yes is queued before closing because the question is asked during the close itself.
        scripted->answers.enqueue(mb::IDYES);
        if (closeButton)
            designer->close();
        else
            QTest::keyClick(edit, Qt::Key_Escape);
        QApplication::processEvents();
        ASSERT_EQ(scripted->messages(), QStringList{"Confirmation|Save changes to the report?"});
        EXPECT_FALSE(designer->isVisible());
        EXPECT_EQ(savedText(file, "ReportTitle1Text0"), "Staff member");
        // Clears the recorded prompts and destroys the designer, so the next round starts with
        // nothing recorded and no window left from this one.
        scripted->shown.clear();
        designer.reset();
    }
}

// The second of two designers on one template saves after the first: it asks, and each answer
// does what it says.
TEST_F(DesignerKeepsEditsTest, TwoDesignersOnOneTemplateTheSecondSaveAsksWhatToDo) {
    // The enum order gives the index queued for the choice prompt: Overwrite 0, SaveElsewhere 1,
    // Reload 2. Cancel is queued as -1 instead.
    enum Answer { Overwrite, SaveElsewhere, Reload, Cancel };
    for (const Answer answer : {Overwrite, SaveElsewhere, Reload, Cancel}) {
        SCOPED_TRACE(int(answer));
        WriteTemplate(file, {{}, {"Name", "Hours"}, {}, {}, {}, {}});
        open();
        openFile(*designer, file);
        TfrmDesigner& second = openSecond();
        openFile(second, file);

        clickObject(*designer, "ReportTitle1Text0");
        typeWithoutEnter(*designer, "Text", "Theirs");
        press(*designer, QKeySequence::Save);
        ASSERT_EQ(savedText(file, "ReportTitle1Text0"), "Theirs");
        // The first designer saves first. Its bytes are kept to show later whether the second
        // designer's save touched the file.
        const QByteArray theirs = fileBytes(file);

        clickObject(second, "ReportTitle1Text1");
        typeWithoutEnter(second, "Text", "Mine");
        scripted->choiceAnswers.enqueue(answer == Cancel ? -1 : int(answer));
        const QString elsewhere = reports + "Mine.fr3";
        // SaveElsewhere also needs a file name for the Save As it leads to.
        if (answer == SaveElsewhere) scripted->fileAnswers.enqueue(elsewhere);
        press(second, QKeySequence::Save);

        // Across all prompts recorded this round, exactly one must be a choice. That prompt is
        // then taken as the question, and it must name the file and say it changed.
        const auto asked = std::count_if(scripted->shown.cbegin(), scripted->shown.cend(),
                                         [](const ScriptedPrompts::Shown& s) { return s.kind == "choice"; });
        ASSERT_EQ(asked, 1);
        const ScriptedPrompts::Shown* question = nullptr;
        for (const auto& s : scripted->shown)
            if (s.kind == "choice") question = &s;
        EXPECT_TRUE(question->text.contains("Staff.fr3")) << question->text.toStdString();
        EXPECT_TRUE(question->text.contains("changed")) << question->text.toStdString();
        switch (answer) {
            case Overwrite:
                EXPECT_EQ(savedText(file, "ReportTitle1Text1"), "Mine");
                // Overwrite writes the second designer's whole document. The first designer's
                // "Theirs" is therefore replaced by the "Name" the second one had loaded.
                EXPECT_EQ(savedText(file, "ReportTitle1Text0"), "Name") << "theirs is overwritten";
                EXPECT_FALSE(second.Document().isModified());
                break;
            case SaveElsewhere:
                // Saving elsewhere leaves the file as the first designer wrote it and moves the
                // second designer onto the new path.
                EXPECT_EQ(fileBytes(file), theirs) << "theirs stays";
                EXPECT_EQ(savedText(elsewhere, "ReportTitle1Text1"), "Mine");
                EXPECT_EQ(savedText(elsewhere, "ReportTitle1Text0"), "Name");
                EXPECT_EQ(second.Document().fileName(), elsewhere);
                EXPECT_FALSE(second.Document().isModified());
                break;
            case Reload:
                EXPECT_EQ(fileBytes(file), theirs) << "theirs stays";
                // Reload drops the second designer's edit and takes in the file as it now is on
                // disk.
                EXPECT_EQ(second.Document().object("ReportTitle1Text0")->text, "Theirs");
                EXPECT_EQ(second.Document().object("ReportTitle1Text1")->text, "Hours") << "mine is dropped";
                EXPECT_FALSE(second.Document().isModified());
                break;
            case Cancel:
                EXPECT_EQ(fileBytes(file), theirs);
                // Cancel writes nothing and keeps the edit pending.
                EXPECT_TRUE(second.Document().isModified()) << "mine is kept to be saved later";
                break;
        }
        // After Overwrite or Save elsewhere, the second designer's next save must show no prompt
        // of any kind.
        if (answer != Reload && answer != Cancel) {
            // Having answered, the second designer's later saves go through without a question.
            clickObject(second, "ReportTitle1Text1");
            typeWithoutEnter(second, "Text", "Mine again");
            scripted->shown.clear();
            press(second, QKeySequence::Save);
            EXPECT_EQ(scripted->shown.size(), 0);
        }
        scripted->shown.clear();
        // Removes the extra file and both designers, other before designer, so the next answer
        // starts on a freshly written template.
        QFile::remove(elsewhere);
        other.reset();
        designer.reset();
    }
}

TEST_F(DesignerKeepsEditsTest, ATemplateRenamedOrDeletedElsewhereIsNotWrittenAgainUnderItsOldName) {
    // Runs once with the file renamed and once with it deleted, after it was opened.
    for (const bool renamed : {true, false}) {
        SCOPED_TRACE(renamed ? "renamed" : "deleted");
        WriteTemplate(file, {{}, {"Name"}, {}, {}, {}, {}});
        open();
        openFile(*designer, file);
        const QString moved = reports + "Moved.fr3";
        if (renamed)
            ASSERT_TRUE(QFile::rename(file, moved));
        else
            ASSERT_TRUE(QFile::remove(file));
        clickObject(*designer, "ReportTitle1Text0");
        typeWithoutEnter(*designer, "Text", "Staff member");
        const QString chosen = reports + "Chosen.fr3";
        // The notice is acknowledged with OK and the Save As prompt gets a new name, queued in the
        // order they are asked.
        scripted->answers.enqueue(mb::IDOK);
        scripted->fileAnswers.enqueue(chosen);
        press(*designer, QKeySequence::Save);
        ASSERT_EQ(scripted->messageCount(), 1);
        EXPECT_TRUE(scripted->messages().first().contains("Staff.fr3")) << scripted->messages().first().toStdString();
        EXPECT_TRUE(scripted->messages().first().contains("no longer")) << scripted->messages().first().toStdString();
        EXPECT_EQ(scripted->shown.last().kind, "save") << "Save As is offered";
        // Neither case may recreate Staff.fr3. In the rename case the moved file keeps its old
        // text.
        EXPECT_FALSE(QFile::exists(file)) << "the old name is not written again";
        EXPECT_EQ(savedText(chosen, "ReportTitle1Text0"), "Staff member");
        if (renamed) {
            EXPECT_EQ(savedText(moved, "ReportTitle1Text0"), "Name");
        }
        // QFile::remove on a missing file just returns false, so cleanup is the same in both
        // rounds.
        QFile::remove(moved);
        QFile::remove(chosen);
        scripted->shown.clear();
        designer.reset();
    }
}

TEST_F(DesignerKeepsEditsTest, TheInspectorRefusesATextNoTemplateCouldHoldAndSavesNothingThatWouldNotOpen) {
    open();
    openFile(*designer, file);
    clickObject(*designer, "ReportTitle1Text0");
    // Declares the one message the Return below is expected to raise.
    scripted->expectMessages(1);
    auto* edit = qobject_cast<QLineEdit*>(designer->Inspector()->Editor("Text"));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    // setText puts the whole nested text in at once, and Return commits it. The inspector must
    // refuse with a message and leave both the object and the modified flag unchanged.
    edit->setText(tooDeep());
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(scripted->messageCount(), 1);
    EXPECT_TRUE(scripted->messages().first().contains("nested too deeply")) << scripted->messages().first().toStdString();
    EXPECT_EQ(doc().object("ReportTitle1Text0")->text, "Name");
    EXPECT_FALSE(doc().isModified());

    // A variable no template could hold (the variables dialog takes any text): saving refuses and
    // keeps the file as it was.
    const QByteArray before = fileBytes(file);
    // The variables dialog is modal, so the watcher acts on it when it appears: it sets SQL to the
    // nested text and clicks OK. The dialog accepts it, leaving the document modified.
    ModalWatcher watch("frmVariables", [&](QWidget* w) {
        auto* dialog = qobject_cast<TfrmVariables*>(w);
        dialog->SetValue("SQL", tooDeep());
        QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    });
    designer->Action("actVariables")->trigger();
    ASSERT_TRUE(watch.fired());
    ASSERT_TRUE(doc().isModified());
    scripted->expectMessages(1);
    // Saving must then refuse with a second message, leave the file's bytes unchanged and still
    // loadable, and keep the edit pending.
    press(*designer, QKeySequence::Save);
    ASSERT_EQ(scripted->messageCount(), 2);
    EXPECT_TRUE(scripted->messages().last().contains("could not be opened again"))
        << scripted->messages().last().toStdString();
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_NO_THROW(ReportTemplate::fromFile(file));
    EXPECT_TRUE(doc().isModified());
}

TEST_F(DesignerKeepsEditsTest, ALongTextPastedIntoTheInspectorIsKeptWhole) {
    open();
    openFile(*designer, file);
    clickObject(*designer, "ReportTitle1Text0");
    QString text;
    for (int i = 0; text.size() < 40000; ++i) text += QStringLiteral("line %1; ").arg(i);
    QApplication::clipboard()->setText(text);
    // An empty text only focuses the editor. The selectAll and Ctrl+V that follow replace the old
    // value with the clipboard text.
    QLineEdit* edit = typeWithoutEnter(*designer, "Text", "");
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Return);
    press(*designer, QKeySequence::Save);
    const QString saved = savedText(file, "ReportTitle1Text0");
    // The sizes are compared first so a failure reports lengths; the whole-text check uses == so
    // it does not print 40000 characters.
    EXPECT_EQ(saved.size(), text.size());
    EXPECT_TRUE(saved == text);
}

TEST_F(DesignerKeepsEditsTest, ObjectsStayOnThePageAndOnesPlacedOutsideAreShownAtItsEdge) {
    open();
    openFile(*designer, file);
    clickObject(*designer, "ReportTitle1Text0");
    // The printable width is the title band's width, which the clamped results are measured
    // against.
    const double printable = doc().bandRect(*doc().band("ReportTitle1")).width();
    // Left, Top, Width and Height typed off the page or below zero stay inside.
    const struct {
        const char* property;
        const char* typed;
        QRectF expected;
    } cases[] = {
        {"Left", "1500", QRectF(printable - 350, 0, 350, 20)},
        {"Left", "-40", QRectF(0, 0, 350, 20)},
        {"Width", "5000", QRectF(0, 0, printable, 20)},
        {"Width", "-10", QRectF(0, 0, 1, 20)},
        {"Top", "900", QRectF(0, 0, 1, 20)},
        {"Height", "0", QRectF(0, 0, 1, 1)},
    };
    // Cases run in order on one object, each starting from the previous result. Left 1500 puts the
    // 350-wide object at printable-350, and Left -40 brings it to 0. Width 5000 clamps to the
    // printable width, and -10 to 1. Top 900 stays at 0 inside the band, and Height 0 becomes 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.property) + "=" + c.typed);
        typeInto(c.property, c.typed);
        EXPECT_EQ(doc().object("ReportTitle1Text0")->geometry, c.expected);
    }
    // Dragged far off the page it stops at the edge.
    const QRectF r = view()->objectWidgetRect("ReportTitle1Text0");
    // Drags 2000 units to the right, converted to screen pixels, far past the page.
    drag(r.center(), r.center() + QPointF(2000 * scale(), 0));
    EXPECT_LE(doc().object("ReportTitle1Text0")->geometry.right(), printable);
    press(*designer, QKeySequence::Save);
    const ReportTemplate saved = ReportTemplate::fromFile(file);
    // The saved first object must also lie between 0 and the printable width.
    EXPECT_LE(saved.pages[0].bands[0].objects[0].geometry.right(), printable);
    EXPECT_GE(saved.pages[0].bands[0].objects[0].geometry.left(), 0);

    // A template from elsewhere with an object far off the page: it is drawn at the page's edge
    // with a warning mark, can be selected, and is saved where it was until it is moved.
    QByteArray xml = fileBytes(file);
    // Edits the saved XML text directly to put the second title text at Left 1500, as a template
    // written elsewhere could. The assertion confirms the replacement matched.
    xml.replace("Name=\"ReportTitle1Text1\" Left=\"350\"", "Name=\"ReportTitle1Text1\" Left=\"1500\"");
    ASSERT_TRUE(xml.contains("Left=\"1500\""));
    const QString foreign = reports + "Foreign.fr3";
    QFile out(foreign);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(xml);
    out.close();
    openFile(*designer, foreign);
    // On screen the object must lie within the band's rectangle, with one pixel of slack on the
    // right, while the document still records it as outside.
    const QRectF shown = view()->objectWidgetRect("ReportTitle1Text1");
    const QRectF band = view()->bandWidgetRect("ReportTitle1");
    EXPECT_LE(shown.right(), band.right() + 1);
    EXPECT_GE(shown.left(), band.left());
    EXPECT_TRUE(doc().isOutside("ReportTitle1Text1"));
    const QImage picture = view()->grab().toImage();
    // Samples a pixel 4 pixels in from the drawn rectangle's top-right corner, where the mark is
    // expected to be: strong red, little green.
    const QColor mark = picture.pixelColor((shown.topRight() + QPointF(-4, 4)).toPoint());
    EXPECT_GT(mark.red(), 180) << "the warning mark is red";
    EXPECT_LT(mark.green(), 100);
    clickObject(*designer, "ReportTitle1Text1");
    // Selecting and saving without a move must write the file byte for byte as it was read,
    // keeping Left 1500.
    press(*designer, QKeySequence::Save);
    EXPECT_EQ(fileBytes(foreign), xml) << "saved unchanged, it stays where it was";
    // A single Left arrow counts as a move and brings the object inside the printable width.
    QTest::keyClick(view(), Qt::Key_Left);
    EXPECT_FALSE(doc().isOutside("ReportTitle1Text1")) << "moved, it comes onto the page";
    EXPECT_LE(doc().object("ReportTitle1Text1")->geometry.right(), printable);
}

TEST_F(DesignerKeepsEditsTest, TabShiftTabCtrlAAndEscSelectObjectsFromTheKeyboard) {
    WriteTemplate(file, {{}, {"A", "B", "C"}, {"[frxDBDataset1.\"employee_name\"]"}, {}, {}, "Total"});
    open();
    openFile(*designer, file);
    view()->setFocus();
    // The expected reading order runs band by band, through the three title texts, the master text
    // and the summary text.
    const QStringList reading{"ReportTitle1Text0", "ReportTitle1Text1", "ReportTitle1Text2", "MasterData1Text0",
                              "ReportSummary1Text0"};
    for (const QString& expected : reading) {
        press(*designer, QKeySequence(Qt::Key_Tab));
        EXPECT_EQ(doc().selectedObjects(), QStringList{expected});
        EXPECT_EQ(QApplication::focusWidget(), view()) << "Tab stays on the page";
    }
    // After the last object, Tab wraps to the first.
    press(*designer, QKeySequence(Qt::Key_Tab));
    EXPECT_EQ(doc().selectedObjects(), QStringList{reading.first()}) << "and goes round";
    // Qt delivers Shift+Tab as Key_Backtab with Shift held, so that is the combination sent.
    press(*designer, QKeySequence(Qt::SHIFT | Qt::Key_Backtab));
    EXPECT_EQ(doc().selectedObjects(), QStringList{reading.last()});
    press(*designer, QKeySequence(Qt::SHIFT | Qt::Key_Backtab));
    EXPECT_EQ(doc().selectedObjects(), QStringList{"MasterData1Text0"});

    press(*designer, QKeySequence::SelectAll);
    QStringList all = doc().selectedObjects();
    all.sort();
    QStringList expected = reading;
    expected.sort();
    EXPECT_EQ(all, expected);
    // With a selection, Esc only clears it and must leave the designer open, unlike Esc in the
    // editor in the close test.
    press(*designer, QKeySequence(Qt::Key_Escape));
    EXPECT_TRUE(doc().selectedObjects().isEmpty());
    EXPECT_TRUE(designer->isVisible()) << "Esc on a selection only clears it";
}

TEST_F(DesignerKeepsEditsTest, CtrlYRedoesAsWellAsCtrlShiftZ) {
    open();
    openFile(*designer, file);
    clickObject(*designer, "ReportTitle1Text0");
    view()->setFocus();
    const QRectF start = doc().object("ReportTitle1Text0")->geometry;
    // One Right arrow moves the selected object, so moved differs from start. Each redo key is
    // then tried after an undo back to start.
    press(*designer, QKeySequence(Qt::Key_Right));
    const QRectF moved = doc().object("ReportTitle1Text0")->geometry;
    ASSERT_NE(moved, start);
    for (const QKeySequence& redo : {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}) {
        press(*designer, QKeySequence(Qt::CTRL | Qt::Key_Z));
        EXPECT_EQ(doc().object("ReportTitle1Text0")->geometry, start);
        press(*designer, redo);
        EXPECT_EQ(doc().object("ReportTitle1Text0")->geometry, moved) << redo.toString().toStdString();
    }
}

// Undo keeps what each step changed, not the whole template, and only so many steps.
TEST_F(DesignerKeepsEditsTest, UndoStepsHoldTheirChangeAndTheHistoryIsBounded) {
    open();
    openFile(*designer, file);
    // The undo history must have a positive limit.
    EXPECT_GT(doc().undoStack().undoLimit(), 0);
    clickObject(*designer, "ReportTitle1Text0");
    view()->setFocus();
    const QByteArray original = doc().toXml();
    // Makes limit+20 one-unit Ctrl+Right moves. The stack fills and the 20 oldest steps fall off,
    // leaving exactly limit steps.
    for (int i = 0; i < doc().undoStack().undoLimit() + 20; ++i)
        QTest::keyClick(view(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(doc().undoStack().count(), doc().undoStack().undoLimit());
    // A text change is added after the stack is full. Undoing everything cannot reach the original
    // XML, because the oldest moves are gone. Redoing everything must restore the text, which
    // shows each step keeps its own change.
    typeInto("Text", "Changed");
    while (doc().undoStack().canUndo()) doc().undoStack().undo();
    EXPECT_NE(doc().toXml(), original) << "the oldest moves were let go";
    while (doc().undoStack().canRedo()) doc().undoStack().redo();
    EXPECT_EQ(doc().object("ReportTitle1Text0")->text, "Changed");
}

}  // namespace
