#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>

#include "BoardFixture.h"
#include "Workstation.h"
#include "board/ui/BoardPage.h"
#include "data/Store.h"
#include "security/CommandRules.h"
#include "settings/Config.h"

namespace {
constexpr int FirstSlotCol = 3;

class BoardDisplayTest : public BoardFixture {
protected:
    TConfig& config() { return form->Config(); }
    QString userFile() { return config().UserIniFile; }

    // The board as it stands on screen.
    QImage boardImage() {
        form->grdBoard->viewport()->repaint();
        return form->grdBoard->viewport()->grab().toImage();
    }

    QRect cellRect(int r, int col) { return form->grdBoard->visualRect(board().index(r, col)); }

    // Pixels left of the cell's centre (on its middle line) that differ from the cell's background:
    // the outline of a box drawn there.
    static int outlinePixels(const QImage& image, const QRect& cell) {
        const QRgb background = image.pixel(cell.left() + 3, cell.top() + 3);
        int differing = 0;
        for (int x = cell.left() + 3; x < cell.center().x(); ++x)
            if (image.pixel(x, cell.center().y()) != background) ++differing;
        return differing;
    }

    // The width a column was given; the last column may be wider on screen, where it fills the window.
    int width(int col) {
        if (col == board().layout().CommentCol()) return form->grdBoard->lastColumnOwnWidth();
        return form->grdBoard->columnWidth(col);
    }
    int others() {
        int sum = 0;
        for (int col = 0; col < board().layout().CommentCol(); ++col) sum += form->grdBoard->columnWidth(col);
        return sum;
    }
    int shownCommentWidth() { return form->grdBoard->columnWidth(board().layout().CommentCol()); }
    int freeWidth() { return form->grdBoard->viewport()->width() - others(); }
    int slotCol(QTime time) { return board().layout().TimeToSlot(time); }

    void relayout(QTime start, QTime end, int interval) {
        config().StartTime = start;
        config().EndTime = end;
        config().SchedInterval = interval;
        form->RefreshControls();
    }

    QStringList savedKeys() { return IniFile(userFile()).keys(TConfig::MainGridSection); }
    int savedWidth(const QString& key) { return IniFile(userFile()).readInteger(TConfig::MainGridSection, key, -1); }
};
}  // namespace

// A row the user may not change still shows its empty tick boxes as boxes (an outline over the
// row's own background), never as filled squares; a row the user may change shows them as well.
TEST_F(BoardDisplayTest, LockedAndEditableEmptyTickBoxesAreBothDrawnAsOutlines) {
    addEmployee("Anna", false);
    addEmployee("Clerk", false);
    shared({{"Options", "Security", "1"}});
    start();
    config().Security = true;
    config().AdminLoggedIn = false;
    config().LoginName = "Clerk";
    config().SecurityLevel = slUser;
    form->RefreshControls();
    const int anna = rowOf("Anna");
    const int clerk = rowOf("Clerk");
    ASSERT_FALSE(board().flags(board().index(anna, FirstSlotCol)) & Qt::ItemIsUserCheckable);
    ASSERT_TRUE(board().flags(board().index(clerk, FirstSlotCol)) & Qt::ItemIsUserCheckable);

    const QImage image = boardImage();
    for (const int r : {anna, clerk}) {
        const QRect cell = cellRect(r, FirstSlotCol);
        const QRgb background = image.pixel(cell.left() + 3, cell.top() + 3);
        const QRgb inside = image.pixel(cell.center());
        SCOPED_TRACE(board().row(r).Name.toStdString());
        EXPECT_GT(outlinePixels(image, cell), 0);
        EXPECT_GT(qGray(background), 200) << std::hex << background;
        // Inside: the background itself (locked), or lightened by a white fill (editable).
        if (r == anna)
            EXPECT_EQ(inside, background) << std::hex << inside << " on " << background;
        else
            EXPECT_GE(qGray(inside), qGray(background)) << std::hex << inside << " on " << background;
    }
}

// A row height of 0 (or a text without digits, which reads as 0) in the shared settings still
// gives rows as tall as the board's font: the rows stay readable.
TEST_F(BoardDisplayTest, ARowHeightBelowTheFontsHeightGivesRowsAsTallAsTheFont) {
    addEmployee("Anna", true);
    for (const char* stored : {"0", "none", "-5", "3"}) {
        SCOPED_TRACE(stored);
        shared({{"Options", "MinRowHeight", stored}});
        form.reset();
        dm.reset();
        start();
        const int fontHeight = QFontMetrics(config().Font).height();
        ASSERT_GT(fontHeight, 8);
        EXPECT_GE(form->grdBoard->rowHeight(0), fontHeight);
        EXPECT_GE(form->grdBoard->verticalHeader()->defaultSectionSize(), fontHeight);
    }
    shared({{"Options", "MinRowHeight", "40"}});
    form.reset();
    dm.reset();
    start();
    EXPECT_EQ(form->grdBoard->rowHeight(0), 40);
}

// Widths belong to columns, not to positions: a board with more or fewer slots keeps the widths of
// the name, the fixed columns and the slots that it still has; keys of slots that are gone leave
// the file when it is saved.
TEST_F(BoardDisplayTest, ColumnWidthsFollowTheirColumnsWhenTheSlotsChange) {
    addEmployee("Anna", true);
    start();
    const SlotLayout hourly = board().layout();
    form->grdBoard->setColumnWidth(0, 201);
    form->grdBoard->setColumnWidth(slotCol(QTime(9, 0)), 47);
    form->grdBoard->setColumnWidth(slotCol(QTime(16, 0)), 53);
    form->grdBoard->setColumnWidth(hourly.CommentCol(), 302);
    form->page().saveColumnWidths();

    relayout(QTime(8, 0), QTime(17, 0), 30);
    ASSERT_NE(board().layout().SlotCount(), hourly.SlotCount());
    EXPECT_EQ(width(0), 201);
    EXPECT_EQ(width(slotCol(QTime(9, 0))), 47);
    EXPECT_EQ(width(slotCol(QTime(9, 30))), BoardView::TickColumnWidth);
    EXPECT_EQ(width(slotCol(QTime(16, 0))), 53);
    EXPECT_EQ(width(board().layout().CommentCol()), 302);

    // Widths changed since the last save survive a new layout too.
    form->grdBoard->setColumnWidth(slotCol(QTime(9, 30)), 61);
    relayout(QTime(9, 0), QTime(12, 0), 30);
    EXPECT_EQ(width(slotCol(QTime(9, 30))), 61);
    EXPECT_EQ(width(slotCol(QTime(9, 0))), 47);
    EXPECT_EQ(width(board().layout().CommentCol()), 302);

    form->page().saveColumnWidths();
    const QStringList keys = savedKeys();
    EXPECT_EQ(keys.size(), board().columnCount()) << keys.join(",").toStdString();
    EXPECT_EQ(savedWidth("Name"), 201);
    EXPECT_EQ(savedWidth("Slot0930"), 61);
    EXPECT_EQ(savedWidth("Comments"), 302);
    EXPECT_EQ(savedWidth("Slot1600"), -1);
    EXPECT_EQ(savedWidth("Slot0800"), -1);

    // A new start with the same settings restores them from the file.
    shared({{"Scheduler", "StartTime", "09:00:00"},
            {"Scheduler", "EndTime", "12:00:00"},
            {"Scheduler", "Interval", "30"}});
    form.reset();
    dm.reset();
    start();
    EXPECT_EQ(width(0), 201);
    EXPECT_EQ(width(slotCol(QTime(9, 30))), 61);
    EXPECT_EQ(width(board().layout().CommentCol()), 302);
}

// The comment column takes the width the other columns leave free; the others keep the widths they
// were given, and the comment column never gets narrower than its own width, which is what is saved.
TEST_F(BoardDisplayTest, TheCommentColumnTakesTheFreeWidthAndTheOthersKeepTheirs) {
    addEmployee("Anna", true);
    writeIni(QDir(services.root()).filePath("home/Documents/Quorvane/Presenzo.ini"),
             {{"MainGrid", "Name", "180"}, {"MainGrid", "Slot0900", "50"}});
    start();
    EXPECT_EQ(width(0), 180);
    EXPECT_EQ(width(slotCol(QTime(9, 0))), 50);
    ASSERT_GT(freeWidth(), 300);
    EXPECT_EQ(shownCommentWidth(), freeWidth());
    EXPECT_EQ(width(board().layout().CommentCol()), 151);

    form->grdBoard->setColumnWidth(0, 260);
    EXPECT_EQ(width(0), 260);
    EXPECT_EQ(shownCommentWidth(), freeWidth());

    form->resize(500, 600);
    QApplication::processEvents();
    EXPECT_LT(freeWidth(), 151);
    EXPECT_EQ(shownCommentWidth(), 151);
    form->resize(1300, 600);
    QApplication::processEvents();
    EXPECT_EQ(shownCommentWidth(), freeWidth());

    form->page().saveColumnWidths();
    EXPECT_EQ(savedWidth("Comments"), 151);
    EXPECT_EQ(savedWidth("Name"), 260);
    EXPECT_EQ(savedWidth("Slot0900"), 50);
}

// A file saved by index ("Col0", "Col1", ...) for a board with the same columns still gives its
// widths; the next save replaces those keys with the columns' own.
TEST_F(BoardDisplayTest, WidthsSavedByPositionAreReadOnceAndReplaced) {
    addEmployee("Anna", true);
    QList<IniValue> byIndex;
    const int columns = SlotLayout(QTime(8, 0), QTime(17, 0), 60).ColumnCount();
    for (int col = 0; col < columns; ++col)
        byIndex << IniValue{"MainGrid", QString("Col%1").arg(col), QString::number(col == 0 ? 190 : 40 + col)};
    writeIni(QDir(services.root()).filePath("home/Documents/Quorvane/Presenzo.ini"), byIndex);
    start();
    ASSERT_EQ(board().columnCount(), columns);
    EXPECT_EQ(width(0), 190);
    EXPECT_EQ(width(FirstSlotCol), 40 + FirstSlotCol);
    form->page().saveColumnWidths();
    EXPECT_EQ(savedWidth("Col0"), -1);
    EXPECT_EQ(savedWidth("Name"), 190);
    EXPECT_EQ(savedWidth("Slot0800"), 40 + FirstSlotCol);
    EXPECT_EQ(savedKeys().size(), columns);
}

// Another workstation holds the file locked (a real process): a reload waits only briefly, says
// the database is busy and keeps the rows it showed; once the lock is gone a reload works again.
TEST_F(BoardDisplayTest, AReloadWaitsBrieflyForALockedFileThenSaysTheDatabaseIsBusy) {
    addEmployee("Anna", true);
    addEmployee("Bruno", false);
    start();
    ASSERT_EQ(board().rowCount(), 2);
    Workstation other("hold-exclusive", {dbPath()});
    ASSERT_TRUE(other.start());
    prompts->expectMessages(2);
    QElapsedTimer clock;
    clock.start();
    form->LoadBoard();
    EXPECT_LT(clock.elapsed(), 3 * TStore::InteractiveWaitMs);
    ASSERT_EQ(prompts->messageCount(), 1);
    EXPECT_EQ(prompts->lastMessage()->caption, "Warning");
    EXPECT_EQ(prompts->lastMessage()->text, "The database is busy: another workstation is writing. Try again.");
    EXPECT_EQ(board().rowCount(), 2);
    EXPECT_FALSE(form->page().LoadingGrid);

    clock.restart();
    form->RefreshControls();
    EXPECT_LT(clock.elapsed(), 3 * TStore::InteractiveWaitMs);
    EXPECT_EQ(prompts->messageCount(), 2);

    ASSERT_TRUE(other.go());
    sql("UPDATE employees SET checked_in=1 WHERE employee_name='Bruno'");
    form->LoadBoard();
    EXPECT_EQ(prompts->messageCount(), 2);
    EXPECT_TRUE(board().row(rowOf("Bruno")).In);
}
