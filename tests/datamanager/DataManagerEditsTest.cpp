/*
 * Drives the data manager window through its actions, grid clicks, keys and dialogs, and checks
 * afterwards what the database holds and which message boxes were shown. The fixture sets the
 * clock to 9:30:15. It adds helpers that type a new record into the grid's editor, read employees
 * columns or all names in id order, and run Replace All in the replace dialog. Answers for
 * confirmation boxes are queued on scripted before the action that asks. messages() reports each
 * shown box as caption|text, so a test can compare the whole list in order.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "DataManagerWindowFixture.h"
#include "data/DayCount.h"
#include "datamanager/ui/DataManagerSearch.h"
#include "datamanager/ui/FindReplaceDialog.h"
#include "widgets/DataStringGrid.h"

// What the user typed or chose in the data manager reaches the database, or the window says why not.
namespace {

class DataManagerEditsTest : public DataManagerWindowFixture {
protected:
    void SetUp() override {
        DataManagerWindowFixture::SetUp();
        services.clock().now = QDateTime(QDate(2026, 3, 11), QTime(9, 30, 15));
    }
    // A new record with a name typed into the grid's editor, not yet saved.
    void typeNewEmployee(const char* name) {
        trigger("btnSaveAndNew");
        const QModelIndex cell = data().index(data().PendingRow(), col("employee_name"));
        grid().setCurrentIndex(cell);
        grid().edit(cell);
        QTest::keyClicks(QApplication::focusWidget(), name);
    }
    TDataStringGridModel& record() { return window->sgRecord->Grid(); }
    QVariant employees(const QString& what) { return value("SELECT " + what + " FROM employees"); }
    // Names in id order show the order in which rows were inserted, whatever the grid's sort order
    // is.
    QStringList names() {
        QStringList list;
        TQuery q(dm->Store());
        q.SetSQL("SELECT employee_name FROM employees ORDER BY id");
        for (q.Open(); !q.Eof(); q.Next()) list << q.AsString(0);
        q.Close();
        return list;
    }
    // Fills in the replace dialog and clicks Replace All. The dialog must already have been opened
    // with btnReplace.
    void replaceAll(const QString& find, const QString& with, bool matchCase) {
        TFindReplaceDialog* replace = window->ReplaceDialog1;
        replace->edtFind->setText(find);
        replace->edtReplace->setText(with);
        replace->chkMatchCase->setChecked(matchCase);
        QTest::mouseClick(replace->btnReplaceAll, Qt::LeftButton);
    }
};

}  // namespace

TEST_F(DataManagerEditsTest, ANewRecordIsSavedOrDroppedOnlyAsTheUserSaysBeforeASortOrARefresh) {
    addEmployee("Bob");
    addEmployee("Ann");
    open(0);
    const int name = col("employee_name");

    // Clicking a column title to sort while an edited new row is pending asks first. Yes saves the
    // row, so it gets the next id and then sorts into its place among the names.
    typeNewEmployee("Dora");
    scripted->answer(mb::IDYES);
    clickTitle(name);
    EXPECT_EQ(scripted->messages(), QStringList{"Confirmation|Save changes?"});
    EXPECT_EQ(names(), (QStringList{"Bob", "Ann", "Dora"})) << "saved, then sorted";
    EXPECT_EQ(columnTexts(name), (QStringList{"Ann", "Bob", "Dora"}));

    // A refresh with a typed new row also asks. Cancel leaves the row pending and shown at row 3;
    // No drops it without writing anything.
    typeNewEmployee("Eve");
    scripted->answer(mb::IDCANCEL);
    trigger("nbRefresh");
    EXPECT_TRUE(data().HasPendingInsert()) << "Cancel keeps the new record on screen";
    EXPECT_EQ(data().Text(3, name), "Eve");
    scripted->answer(mb::IDNO);
    trigger("nbRefresh");
    EXPECT_FALSE(data().HasPendingInsert());
    EXPECT_EQ(names(), (QStringList{"Bob", "Ann", "Dora"})) << "No drops it";

    // A new row with nothing typed in it is dropped on sort without a question. The count stays at
    // the three questions already asked: Yes, Cancel and No.
    trigger("btnSaveAndNew");
    clickTitle(name);
    EXPECT_EQ(scripted->messageCount(), 3) << "an untouched new record goes without a question";
}

TEST_F(DataManagerEditsTest, APasteAfterACutRemovesExactlyTheCutRecordsInTheSameTransaction) {
    addEmployee("Wanda");
    addEmployee("Yusuf");
    open(0);
    // Cut the row at grid row 0, then tick both rows and paste. Ticking does not mark rows for
    // removal: only the cut row is deleted, and its pasted copy gets a new id, which puts it after
    // the other row.
    clickTick(0);
    trigger("btnCutRecord");
    clickTick(0);
    clickTick(1);
    trigger("btnPasteRecord");
    EXPECT_EQ(names(), (QStringList{"Yusuf", "Wanda"})) << "Wanda moved; Yusuf, ticked now, stays";
    EXPECT_EQ(value("SELECT COUNT(*) FROM employees WHERE id=1"), QVariant(qint64(0)));
    // The first paste used up the cut, so a second paste inserts the clipboard row again and
    // deletes nothing.
    trigger("btnPasteRecord");
    EXPECT_EQ(names(), (QStringList{"Yusuf", "Wanda", "Wanda"})) << "a second paste is a copy";

    // A failed paste moves nothing; the cut stays for the next try.
    grid().ClearTicks();
    clickTick(0);
    trigger("btnCutRecord");
    RawDb(databasePath())
        .exec("CREATE TRIGGER no_more BEFORE INSERT ON employees BEGIN SELECT RAISE(ABORT, 'full'); END");
    trigger("btnPasteRecord");
    EXPECT_EQ(names(), (QStringList{"Yusuf", "Wanda", "Wanda"}));
    RawDb(databasePath()).exec("DROP TRIGGER no_more");
    trigger("btnPasteRecord");
    EXPECT_EQ(names(), (QStringList{"Wanda", "Wanda", "Yusuf"}));

    // Once the clipboard holds something else, a paste removes nothing.
    grid().ClearTicks();
    clickTick(0);
    trigger("btnCutRecord");
    QApplication::clipboard()->setText("\"\",\"Zoe\"\r\n");
    trigger("btnPasteRecord");
    EXPECT_EQ(names(), (QStringList{"Wanda", "Wanda", "Yusuf", "Zoe"}));
}

TEST_F(DataManagerEditsTest, TheGridFollowsTheListWhenTheArrowKeysChooseATable) {
    addEmployee("Ann");
    exec("INSERT INTO messages (employee_to_id, subject, message) VALUES (1, 'hello', 'm')");
    open(0);
    // Moving through the table list with the keys must open each table as a click would. Down
    // opens messages and Up goes back, with no message shown on the way.
    window->lbTables->setFocus();
    QTest::keyClick(window->lbTables, Qt::Key_Down);
    EXPECT_EQ(window->CurrentTableCaption(), "Messages");
    EXPECT_EQ(data().TableName(), "messages");
    EXPECT_EQ(data().Text(0, col("subject")), "hello");
    QTest::keyClick(window->lbTables, Qt::Key_Up);
    EXPECT_EQ(data().TableName(), "employees");
    EXPECT_TRUE(scripted->messages().isEmpty());
}

TEST_F(DataManagerEditsTest, ACheckedInChangeOpensOrClosesTheIntervalLikeTheBoard) {
    addEmployee("Ann");
    // The resource starts checked in with an open interval of its own, so changes to the employee
    // can be seen to leave it alone.
    const qint64 desk = addResource("Desk");
    exec("UPDATE employees SET checked_in=0, comment='lunch'");
    exec("UPDATE resources SET checked_in=1");
    exec("INSERT INTO time_audit (resource_id, time_in) VALUES (" + QString::number(desk) + ", 46000)");
    open(0);
    const int box = col("checked_in");

    // Clicking the tick box checks the employee in. It stores 1, opens an interval for employee 1
    // and sets date_back to the no-date value.
    clickCell(0, box);
    EXPECT_EQ(employees("checked_in"), QVariant(qint64(1)));
    EXPECT_EQ(value("SELECT COUNT(*) FROM time_audit WHERE employee_id=1 AND time_out IS NULL"), QVariant(qint64(1)));
    EXPECT_DOUBLE_EQ(employees("date_back").toDouble(), NoDateDays());

    // One hour later the space key unticks. The interval closes at the clock's time, time_left
    // becomes 10:30:15 and date_back becomes today, while the comment is kept.
    services.clock().now = services.clock().now.addSecs(3600);
    grid().setFocus();
    QTest::keyClick(&grid(), Qt::Key_Space);
    EXPECT_EQ(employees("checked_in"), QVariant(qint64(0)));
    EXPECT_EQ(value("SELECT COUNT(*) FROM time_audit WHERE employee_id=1 AND time_out IS NULL"), QVariant(qint64(0)));
    EXPECT_DOUBLE_EQ(value("SELECT time_out FROM time_audit WHERE employee_id=1").toDouble(),
                     DateTimeToDays(services.clock().now));
    EXPECT_DOUBLE_EQ(employees("time_left").toDouble(), TimeToDays(QTime(10, 30, 15)));
    EXPECT_DOUBLE_EQ(employees("date_back").toDouble(), DateToDays(QDate(2026, 3, 11)));
    EXPECT_EQ(employees("comment").toString(), "lunch");
    // The grid's stored value matches what was written, so the row was read back after the save.
    EXPECT_DOUBLE_EQ(data().StoredValue(0, col("time_left")).toDouble(), TimeToDays(QTime(10, 30, 15)))
        << "the grid shows what was stored";

    // The record page goes the same way; a resource's interval is its own.
    clickEntry(2);
    window->pcDataView->setCurrentIndex(2);
    record().setData(record().index(col("checked_in"), 1), "False");
    trigger("nbPost");
    EXPECT_EQ(value("SELECT checked_in FROM resources"), QVariant(qint64(0)));
    EXPECT_EQ(
        value("SELECT COUNT(*) FROM time_audit WHERE resource_id=" + QString::number(desk) + " AND time_out IS NULL"),
        QVariant(qint64(0)));

    // A write the time audit refuses leaves the row as it was.
    RawDb(databasePath())
        .exec("CREATE TRIGGER no_audit BEFORE INSERT ON time_audit BEGIN SELECT RAISE(ABORT, 'no'); END");
    record().setData(record().index(col("checked_in"), 1), "True");
    scripted->shown.clear();
    trigger("nbPost");
    EXPECT_EQ(value("SELECT checked_in FROM resources"), QVariant(qint64(0)));
    ASSERT_EQ(scripted->messageCount(), 1);
    EXPECT_EQ(scripted->lastMessage()->caption, "Warning");
}

// The messages table declares defaults. After Save and New and then Save and Close, the new row
// must have message_read 0, a filled-in time_sent and a NULL message.
TEST_F(DataManagerEditsTest, SaveAndNewStoresTheDefaultsTheTableDeclares) {
    addEmployee("Ann");
    exec(
        "INSERT INTO messages (employee_to_id, subject, message, message_read, time_sent) VALUES (1, 'old', 'm', 1, "
        "5)");
    config->DMDetailView = false;
    open(1);
    // Row 3 of the record page holds subject here. It shows the existing message first and is
    // empty once Save and New has made the new record.
    ASSERT_EQ(record().Cells(1, 3), "old");
    trigger("btnSaveAndNew");
    EXPECT_EQ(record().Cells(1, 3), "") << "the record page shows the new record";
    record().setData(record().index(col("subject"), 1), "new");
    trigger("btnSaveAndClose");
    // Save and Close saves the new record and hides the window.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(value("SELECT message_read FROM messages WHERE subject='new'"), QVariant(qint64(0)));
    EXPECT_GT(value("SELECT time_sent FROM messages WHERE subject='new'").toDouble(), 40000.0);
    EXPECT_TRUE(value("SELECT message FROM messages WHERE subject='new'").isNull());
}

TEST_F(DataManagerEditsTest, AChangedRecordIsNotLostBySwitchingTablesOrClosing) {
    addEmployee("Ann");
    config->DMDetailView = false;
    open(0);
    // Row 1 of the record page is employee_name. Changing it marks the record as edited.
    record().setData(record().index(1, 1), "Anna");
    scripted->answer(mb::IDCANCEL);
    // Choosing another table while the record is edited asks Save changes?. Cancel keeps the list
    // row, the shown table and the typed text.
    clickEntry(1);
    EXPECT_EQ(scripted->messages(), QStringList{"Confirmation|Save changes?"});
    EXPECT_EQ(window->lbTables->currentRow(), 0) << "Cancel stays";
    EXPECT_EQ(data().TableName(), "employees");
    EXPECT_EQ(record().Cells(1, 1), "Anna");

    scripted->answer(mb::IDYES);
    clickEntry(1);
    EXPECT_EQ(data().TableName(), "messages");
    EXPECT_EQ(employees("employee_name").toString(), "Anna");

    // Closing the window through reject asks the same question. Cancel keeps the window open; No
    // closes it without saving, so the name saved earlier stays and four questions have been shown
    // in all.
    clickEntry(0);
    record().setData(record().index(1, 1), "Annie");
    scripted->answer(mb::IDCANCEL);
    window->reject();
    EXPECT_TRUE(window->isVisible());
    scripted->answer(mb::IDNO);
    window->reject();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(employees("employee_name").toString(), "Anna");
    EXPECT_EQ(scripted->messageCount(), 4);
}

TEST_F(DataManagerEditsTest, ImportCsvStartsWheneverATableIsShownAndSaysWhyOtherwise) {
    addEmployee("Ann");
    // A statement left on qryDataManager by another screen must not stop Import CSV while a table
    // is selected in the list. The first box shown is the wizard's open-file dialog.
    dm->qryDataManager.SetSQL("SELECT * FROM messages");  // as a message list leaves it
    open(0);
    trigger("btnImportCSV");
    ASSERT_FALSE(scripted->shown.isEmpty());
    EXPECT_EQ(scripted->shown.first().kind, "open") << "the wizard asks for its file";

    scripted->shown.clear();
    // With nothing selected the shown data is not a table. Import CSV, Export CSV, Export SQL and
    // Delete All Records each refuse with the same kind of message.
    window->lbTables->clearSelection();
    trigger("btnImportCSV");
    EXPECT_EQ(scripted->messages(), QStringList{"Warning|Import CSV works on a table: choose one in the list first."});
    for (const char* command : {"btnExportCSV", "btnExportSQL", "btnDeleteAllRecords"}) {
        scripted->shown.clear();
        trigger(command);
        ASSERT_EQ(scripted->messageCount(), 1) << command;
        EXPECT_TRUE(scripted->lastMessage()->text.endsWith("works on a table: choose one in the list first."))
            << command;
    }
}

TEST_F(DataManagerEditsTest, AnEmptyFindTextIsRefused) {
    addEmployee("Ann");
    addEmployee("Bob");
    open(0);
    // The find dialog starts from the current cell in row 1. Find Next with empty text warns and
    // leaves that cell current.
    clickCell(1, col("employee_name"));
    trigger("btnFind");
    QTest::mouseClick(window->FindDialog1->btnFindNext, Qt::LeftButton);
    EXPECT_EQ(scripted->messages(), QStringList{"Warning|Type the text to find."});
    EXPECT_EQ(grid().currentIndex().row(), 1);
    // Replace and Replace All with empty find text also warn: three warnings in all, and no name
    // changes.
    trigger("btnReplace");
    window->ReplaceDialog1->edtReplace->setText("X");
    for (QPushButton* button : {window->ReplaceDialog1->btnReplace, window->ReplaceDialog1->btnReplaceAll})
        QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(names(), (QStringList{"Ann", "Bob"}));
    EXPECT_EQ(scripted->messages().size(), 3);
    EXPECT_EQ(scripted->messages().last(), "Warning|Type the text to find.");
}

TEST_F(DataManagerEditsTest, ReplaceAllWorksOnTextColumnsAsksFirstAndFollowsMatchCase) {
    for (const char* name : {"desk one", "Desk two", "DESK desk", "chair"}) addEmployee(name);
    open(0);
    trigger("btnReplace");

    // With the id column current, Replace All refuses because id is not a text column, and the ids
    // stay as they were.
    clickCell(0, col("id"));
    replaceAll("1", "2", false);
    EXPECT_EQ(scripted->messages(),
              QStringList{"Warning|Replace All changes text columns only; id does not hold text."});
    EXPECT_EQ(value("SELECT MIN(id) FROM employees"), QVariant(qint64(1)));

    // Without match case, three names contain desk in some case and the fourth does not. The
    // question gives that count, and No changes nothing.
    clickCell(0, col("employee_name"));
    scripted->shown.clear();
    scripted->answer(mb::IDNO);
    replaceAll("desk", "table", false);
    EXPECT_EQ(scripted->messages(),
              QStringList{
                  "Confirmation|3 record(s) of employees hold \"desk\" in employee_name. Replace it in all of them?"});
    EXPECT_EQ(names().first(), "desk one") << "No changes nothing";

    scripted->shown.clear();
    scripted->answer(mb::IDYES);
    // With match case on, only the lowercase desk is replaced, once in the first name and once in
    // the third, which makes two changes.
    replaceAll("desk", "table", true);
    EXPECT_EQ(names(), (QStringList{"table one", "Desk two", "DESK table", "chair"}));
    EXPECT_EQ(scripted->messages().last(), "Information|2 record(s) changed.");

    scripted->answer(mb::IDYES);
    // With case ignored, DESK matches the second and third names. The first now reads "table one"
    // and no longer holds the text.
    replaceAll("DESK", "bench", false);
    EXPECT_EQ(names(), (QStringList{"table one", "bench two", "bench table", "chair"}));
    EXPECT_EQ(scripted->messages().last(), "Information|2 record(s) changed.");
    EXPECT_EQ(data().Text(1, col("employee_name")), "bench two") << "the grid reads the table again";
}

TEST_F(DataManagerEditsTest, ReplaceChangesTheOccurrenceThatMatchCaseFound) {
    // The name holds desk and then Desk. With match case, Replace must change the second
    // occurrence, the one the search found, not the first one a case-blind match would find.
    addEmployee("desk Desk");
    open(0);
    clickCell(0, col("employee_name"));
    trigger("btnReplace");
    TFindReplaceDialog* replace = window->ReplaceDialog1;
    replace->edtFind->setText("Desk");
    replace->edtReplace->setText("Room");
    replace->chkMatchCase->setChecked(true);
    QTest::mouseClick(replace->btnReplace, Qt::LeftButton);
    EXPECT_EQ(names(), QStringList{"desk Room"});
}

TEST_F(DataManagerEditsTest, OneClickAnywhereInATickBoxCellIsOneChange) {
    addEmployee("Ann");
    exec("UPDATE employees SET checked_in=0");
    open(0);
    // Clicks near the left edge, at the centre and near the right edge of the tick box cell. Each
    // single click must flip the stored value exactly once, so three flips starting from 0 end at
    // 1.
    const QModelIndex cell = data().index(0, col("checked_in"));
    const QRect rect = grid().visualRect(cell);
    for (const QPoint at :
         {QPoint(rect.left() + 8, rect.center().y()), rect.center(), QPoint(rect.right() - 3, rect.center().y())}) {
        const QVariant before = employees("checked_in");
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, at);
        EXPECT_NE(employees("checked_in"), before) << at.x() - rect.left();
    }
    EXPECT_EQ(employees("checked_in"), QVariant(qint64(1)));
}

TEST_F(DataManagerEditsTest, AShiftClickTicksARangeOnlyFromAClickInTheSameTable) {
    for (const char* name : {"A", "B", "C", "D", "E", "F"}) addEmployee(name);
    exec("INSERT INTO messages (employee_to_id, subject, message) VALUES (1, 'A', 'm')");
    // A shift-click range starts only from a click in the same table. The earlier click in
    // messages is no anchor, so shift-clicking row 2 ticks row 2 alone. A shift-click on row 4's
    // tick box then ticks rows 2 to 4.
    open(1);
    clickCell(0, col("subject"));
    clickEntry(0);
    clickCell(2, col("employee_name"), Qt::ShiftModifier);
    EXPECT_EQ(grid().TickedRows(), QList<int>{2}) << "the click before was in another table";
    clickTick(4, Qt::ShiftModifier);
    EXPECT_EQ(grid().TickedRows(), (QList<int>{2, 3, 4}));
    scripted->answer(mb::IDNO);
    trigger("btnDeleteSelected");
    EXPECT_EQ(scripted->messages(), QStringList{"Confirmation|Delete the 3 selected record(s)?"});
}
