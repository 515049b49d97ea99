/*
 * Drives a data manager window through real clicks, key presses and triggered actions. Each step
 * is checked three ways: against the rows in the database, against the model and grid the window
 * shows, and against the messages the scripted message boxes recorded. Before a step that asks a
 * question, a test queues an answer on scripted->answers. Before a step whose messages it
 * compares, it clears scripted->shown, so the comparison sees only that step's messages.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "DataManagerWindowFixture.h"
#include "data/DayCount.h"
#include "data/QueryTableModel.h"
#include "datamanager/ui/DataGrid.h"
#include "datamanager/ui/DataManagerSearch.h"
#include "datamanager/ui/FindReplaceDialog.h"
#include "datamanager/ui/fDataManager.h"
#include "widgets/DataStringGrid.h"

namespace {

// Gives these tests their own suite name over the shared fixture.
class DataManagerWindowTest : public DataManagerWindowFixture {};

}  // namespace

TEST_F(DataManagerWindowTest, EveryEntryOpensItsTableAndClosingRemembersIt) {
    addEmployee("Ann");
    open(0);
    EXPECT_EQ(window->windowTitle(), "Data Manager");
    EXPECT_EQ(window->CurrentTableCaption(), "Employees");
    EXPECT_EQ(window->pcDataView->currentIndex(), 0);
    const char* tables[] = {"employees", "messages", "resources", "time_audit", "users"};
    const char* firstTitles[] = {"employee_name", "employee_to_id", "resource_name", "employee_id", "login_name"};
    // Each list entry must switch the model to its table; column 1 is checked, so each expected
    // title is the second column of that table.
    for (int entry = 0; entry < 5; ++entry) {
        clickEntry(entry);
        EXPECT_EQ(data().TableName(), tables[entry]);
        EXPECT_EQ(grid().model()->headerData(1, Qt::Horizontal).toString(), firstTitles[entry]);
    }
    // After the loop the users entry is current, and the one users row comes from this run's
    // setup.
    EXPECT_EQ(data().rowCount(), 1) << "the users row of this run";
    // Leaving the record page current before reject is what stores DMDetailView as false, and the
    // last clicked entry (4) becomes LastTable.
    window->pcDataView->setCurrentIndex(2);
    window->reject();
    EXPECT_EQ(config->LastTable, 4);
    EXPECT_FALSE(config->DMDetailView);
}

TEST_F(DataManagerWindowTest, ALastTableOutOfRangeShowsTheQueryAndKeepsLastTable) {
    addEmployee("Ann");
    dm->qryDataManager.SetSQL("SELECT employee_name FROM employees");
    // 5 is one past the five entries, so no entry is selected and the window runs the
    // qryDataManager statement set just above.
    open(5);
    EXPECT_EQ(window->SelectedEntry(), -1);
    EXPECT_EQ(window->CurrentTableCaption(), "Query");
    ASSERT_EQ(data().rowCount(), 1);
    EXPECT_EQ(data().Text(0, 0), "Ann");
    window->reject();
    // Closing from the query view keeps the out-of-range value instead of resetting it.
    EXPECT_EQ(config->LastTable, 5);

    dm->qryDataManager.SetSQL(QString());
    scripted->shown.clear();
    // With an empty statement, opening the query view shows a warning instead of a table.
    open(9);
    EXPECT_EQ(scripted->messages(), QStringList{"Warning|The statement is empty."}) << "a Query without a statement";
}

TEST_F(DataManagerWindowTest, TickBoxesToggleOnClickAndSpaceAndNullBecomesTrue) {
    addEmployee("Ann");
    exec("UPDATE employees SET checked_in=NULL");
    open(0);
    const int box = col("checked_in");
    // A NULL in the tick-box column shows as partially checked.
    EXPECT_EQ(data().data(data().index(0, box), Qt::CheckStateRole), Qt::PartiallyChecked);
    // The first click turns NULL into 1 and the second into 0; the Space key then toggles it back
    // to 1 without opening an editor.
    clickCell(0, box);
    EXPECT_EQ(value("SELECT checked_in FROM employees"), QVariant(qint64(1)));
    clickCell(0, box);
    EXPECT_EQ(value("SELECT checked_in FROM employees"), QVariant(qint64(0)));
    grid().setFocus();
    QTest::keyClick(&grid(), Qt::Key_Space);
    EXPECT_EQ(value("SELECT checked_in FROM employees"), QVariant(qint64(1)));
    EXPECT_FALSE(grid().isPersistentEditorOpen(grid().currentIndex()));
    EXPECT_EQ(QApplication::focusWidget(), &grid()) << "no editor opens on a tick box";
}

TEST_F(DataManagerWindowTest, TitleClicksSortThroughTheDatabaseAndFlip) {
    for (const char* name : {"Cleo", "ann", "Bob"}) addEmployee(name);
    exec("CREATE TABLE prefixes (id INTEGER PRIMARY KEY AUTOINCREMENT, employee_id INTEGER, employee TEXT)");
    exec("INSERT INTO prefixes (employee_id, employee) VALUES (2, 'b'), (1, 'c'), (3, 'a')");
    open(0);
    const int name = col("employee_name");
    // "ann" sorts before "Bob" although lowercase letters come after uppercase ones in character
    // order, so the database sort ignores case here.
    clickTitle(name);
    EXPECT_EQ(columnTexts(name), (QStringList{"ann", "Bob", "Cleo"}));
    EXPECT_EQ(data().SortText(), "employee_name ASC");
    clickTitle(name);
    EXPECT_EQ(columnTexts(name), (QStringList{"Cleo", "Bob", "ann"}));
    // A third click flips the descending sort back to ascending.
    clickTitle(name);
    EXPECT_EQ(data().SortText(), "employee_name ASC");

    clickEntry(1);
    // The row is added after the messages table was opened.
    exec("INSERT INTO messages (employee_to_id, subject, message) VALUES (1, 's', 'm')");
    clickTitle(col("subject"));
    clickTitle(col("message"));
    // Clicking the message title after the subject title leaves the sort text at "subject ASC", so
    // that click does not sort.
    EXPECT_EQ(data().SortText(), "subject ASC") << "a wide memo is not sorted";

    dm->qryDataManager.SetSQL("SELECT * FROM prefixes");
    window->lbTables->clearSelection();
    // Clearing the list selection first makes OpenCurrentEntry run the query statement instead of
    // a table.
    window->OpenCurrentEntry();
    clickTitle(1);
    EXPECT_EQ(data().SortText(), "employee_id ASC");
    clickTitle(2);
    // The current text "employee_id ASC" begins with "employee", so NextSortText treats it as the
    // same column and flips it, giving DESC on the first click.
    EXPECT_EQ(data().SortText(), "employee DESC") << "the sort text began with the clicked name";
    EXPECT_EQ(columnTexts(2), (QStringList{"c", "b", "a"}));
}

TEST_F(DataManagerWindowTest, ShiftClicksTickTheRangeBetweenTwoClicks) {
    for (const char* name : {"A", "B", "C", "D", "E", "F"}) addEmployee(name);
    open(0);
    const int name = col("employee_name");
    clickCell(1, name);
    // A shift click ticks every row from the last plain click to this one, both ends included:
    // rows 1 through 4.
    clickCell(4, name, Qt::ShiftModifier);
    EXPECT_EQ(grid().TickedRows(), (QList<int>{1, 2, 3, 4}));
    // A click on a row indicator toggles that one row's tick.
    clickTick(2);
    EXPECT_EQ(grid().TickedRows(), (QList<int>{1, 3, 4}));
    grid().ClearTicks();
    clickCell(5, name);
    // The range also works upwards: from row 5 to row 3 it ticks 3, 4 and 5.
    clickCell(3, name, Qt::ShiftModifier);
    EXPECT_EQ(grid().TickedRows(), (QList<int>{3, 4, 5}));
}

TEST_F(DataManagerWindowTest, CutCopyAndPasteKeepCommasQuotesAndLineBreaks) {
    addEmployee("Plain");
    addEmployee("Ann");
    // Ann, id 2, gets a comment holding a comma, quotes and a CRLF, plus a tick and a fraction, so
    // all of them must survive a copy.
    exec("UPDATE employees SET comment='a, \"quoted\"\r\nsecond line', checked_in=1, time_back=0.5 WHERE id=2");
    open(0);
    clickTick(1);
    trigger("btnCopyRecord");
    // Each copied record line ends with CRLF, the trailing one included.
    EXPECT_TRUE(QApplication::clipboard()->text().endsWith("\r\n"));
    trigger("btnPasteRecord");
    EXPECT_EQ(value("SELECT COUNT(*) FROM employees"), QVariant(qint64(3)));
    // The pasted copy gets the next id, 3, and its comment comes back byte for byte.
    EXPECT_EQ(value("SELECT comment FROM employees WHERE id=3").toString(), "a, \"quoted\"\r\nsecond line");
    EXPECT_EQ(value("SELECT checked_in FROM employees WHERE id=3"), QVariant(qint64(1)));
    EXPECT_DOUBLE_EQ(value("SELECT time_back FROM employees WHERE id=3").toDouble(), 0.5);

    // A cut deletes the ticked records once their copies are in.
    grid().ClearTicks();
    clickTick(0);
    trigger("btnCutRecord");
    // A cut only marks the ticked records; they are deleted when the paste runs.
    EXPECT_EQ(value("SELECT COUNT(*) FROM employees"), QVariant(qint64(3))) << "nothing deleted before the paste";
    scripted->shown.clear();
    trigger("btnPasteRecord");
    EXPECT_EQ(value("SELECT COUNT(*) FROM employees WHERE employee_name='Plain'"), QVariant(qint64(1)));
    // The original Plain (id 1) is gone and its copy has id 4, so the paste both inserted the copy
    // and deleted the cut record.
    EXPECT_EQ(value("SELECT MIN(id) FROM employees WHERE employee_name='Plain'"), QVariant(qint64(4)));
    // After the paste the cut holds no keys, so a second paste would delete nothing.
    EXPECT_TRUE(window->Cut().keys.isEmpty());

    // Nothing ticked: the clipboard is emptied and a paste adds nothing.
    grid().ClearTicks();
    trigger("btnCopyRecord");
    // Copying with no ticked rows leaves the clipboard empty rather than keeping the earlier copy.
    EXPECT_EQ(QApplication::clipboard()->text(), "");
    trigger("btnPasteRecord");
    EXPECT_EQ(value("SELECT COUNT(*) FROM employees"), QVariant(qint64(3)));
}

TEST_F(DataManagerWindowTest, AFailedPasteKeepsNothingAndACutKeepsItsRecords) {
    addEmployee("Ann");
    open(0);
    clickTick(0);
    trigger("btnCutRecord");
    // Appends a second line whose third field, "maybe", is not a boolean, after the valid cut
    // line.
    QApplication::clipboard()->setText(QApplication::clipboard()->text() + "\"\",\"X\",\"maybe\"\r\n");
    trigger("btnPasteRecord");
    // One message names the failed line, counting from 1, and the value that failed.
    ASSERT_EQ(scripted->messageCount(), 1);
    EXPECT_TRUE(
        scripted->lastMessage()->text.startsWith("Line 2 of the clipboard was not pasted: 'maybe' is not a "
                                                 "valid boolean value"))
        << scripted->lastMessage()->text.toStdString();
    // The first line was not kept and the cut record Ann was not deleted, because the paste
    // failed.
    EXPECT_EQ(value("SELECT COUNT(*) FROM employees"), QVariant(qint64(1)));
    EXPECT_EQ(value("SELECT employee_name FROM employees").toString(), "Ann");
}

TEST_F(DataManagerWindowTest, FindSearchesTheSelectedColumnBothWaysAndReturnsWhenNothingIsFound) {
    for (const char* name : {"Desk 1", "Chair", "desk 2", "Lamp"}) addEmployee(name);
    open(0);
    const int name = col("employee_name");
    clickCell(0, name);
    trigger("btnFind");
    TFindReplaceDialog* find = window->FindDialog1;
    ASSERT_TRUE(find->isVisible());
    find->edtFind->setText("desk");
    QTest::mouseClick(find->btnFindNext, Qt::LeftButton);
    // The first search starts at the current record and includes it, so "Desk 1" on row 0 matches
    // "desk" without regard to case.
    EXPECT_EQ(grid().currentIndex().row(), 0) << "the first search starts at the current record";
    QTest::mouseClick(find->btnFindNext, Qt::LeftButton);
    EXPECT_EQ(grid().currentIndex().row(), 2);
    find->chkMatchCase->setChecked(true);
    // With match case on, the search continues after row 2 and row 3 does not match. A failed
    // search says so and leaves the current row where it was.
    QTest::mouseClick(find->btnFindNext, Qt::LeftButton);
    EXPECT_EQ(scripted->messages(), QStringList{"Information|No matches found."});
    EXPECT_EQ(grid().currentIndex().row(), 2) << "back where the search started";
    find->rbUp->setChecked(true);
    find->edtFind->setText("Desk");
    // Searching up from row 2 finds "Desk 1" on row 0.
    QTest::mouseClick(find->btnFindNext, Qt::LeftButton);
    EXPECT_EQ(grid().currentIndex().row(), 0);
    // The current column stays the one clicked before opening the dialog.
    EXPECT_EQ(grid().currentIndex().column(), name) << "only the selected column is searched";
}

TEST_F(DataManagerWindowTest, ReplaceChangesOneOccurrenceAndReplaceAllTheWholeColumn) {
    for (const char* name : {"Desk Desk", "Chair", "Desk 2"}) addEmployee(name);
    exec("UPDATE employees SET comment='Desk'");
    open(0);
    clickCell(0, col("employee_name"));
    trigger("btnReplace");
    TFindReplaceDialog* replace = window->ReplaceDialog1;
    replace->edtFind->setText("desk");
    replace->edtReplace->setText("Room");
    // Each Replace click changes one occurrence: "Desk Desk" becomes "Room Desk", then "Room
    // Room".
    QTest::mouseClick(replace->btnReplace, Qt::LeftButton);
    EXPECT_EQ(value("SELECT employee_name FROM employees WHERE id=1").toString(), "Room Desk");
    QTest::mouseClick(replace->btnReplace, Qt::LeftButton);
    EXPECT_EQ(value("SELECT employee_name FROM employees WHERE id=1").toString(), "Room Room");

    replace->edtFind->setText("Desk");
    replace->edtReplace->setText("O'Room");
    // Replace All writes every matching row of the selected column in one step, and the apostrophe
    // in "O'Room" is stored as typed.
    QTest::mouseClick(replace->btnReplaceAll, Qt::LeftButton);
    EXPECT_EQ(value("SELECT employee_name FROM employees WHERE id=3").toString(), "O'Room 2");
    EXPECT_EQ(value("SELECT comment FROM employees WHERE id=1").toString(), "Desk") << "only the selected column";
    // After Replace All the model reloads, so the grid shows the new text.
    EXPECT_EQ(data().Text(2, col("employee_name")), "O'Room 2") << "the grid reads the table again";
    EXPECT_TRUE(window->Search().bFindNext);
    // A second Replace All finds nothing left to replace and reports no matches.
    QTest::mouseClick(replace->btnReplaceAll, Qt::LeftButton);
    EXPECT_EQ(scripted->messages().last(), "Information|No matches found.");
}

TEST_F(DataManagerWindowTest, DeletesAskFirstRunInOneTransactionAndSayHowMany) {
    for (const char* name : {"A", "B", "C"}) addEmployee(name);
    open(0);
    // With nothing ticked, the delete shows a warning and asks no question.
    trigger("btnDeleteSelected");
    EXPECT_EQ(scripted->messages(), QStringList{"Warning|No records are selected. Select records by checking to box "
                                                "to the left of the desired records."});
    clickTick(0);
    clickTick(2);
    scripted->shown.clear();
    scripted->answers.enqueue(mb::IDNO);
    trigger("btnDeleteSelected");
    // Answering No leaves all three rows.
    EXPECT_EQ(value("SELECT COUNT(*) FROM employees"), QVariant(qint64(3)));
    scripted->answers.enqueue(mb::IDYES);
    trigger("btnDeleteSelected");
    EXPECT_EQ(value("SELECT employee_name FROM employees").toString(), "B");
    // The confirmation names how many records are ticked, and the result message reports how many
    // were deleted.
    EXPECT_EQ(scripted->messages(),
              (QStringList{"Confirmation|Delete the 2 selected record(s)?",
                           "Confirmation|Delete the 2 selected record(s)?", "Information|2 record(s) deleted."}));

    scripted->shown.clear();
    scripted->answers.enqueue(mb::IDCANCEL);
    // Cancel on the delete-all question keeps every row.
    trigger("btnDeleteAllRecords");
    EXPECT_EQ(value("SELECT COUNT(*) FROM employees"), QVariant(qint64(1)));
    clickEntry(3);
    addInterval(1, QDateTime(QDate(2026, 3, 11), QTime(8, 0)), QDateTime());
    // The interval was added after the table opened, so the entry is reopened to show it.
    window->OpenCurrentEntry();
    // Delete all proceeds on an OK answer, while the Cancel answer above did not delete.
    scripted->answers.enqueue(mb::IDOK);
    trigger("btnDeleteAllRecords");
    EXPECT_EQ(value("SELECT COUNT(*) FROM time_audit"), QVariant(qint64(0)));
    EXPECT_EQ(scripted->messages(), (QStringList{"Confirmation|Delete all records in the employees table?",
                                                 "Confirmation|Delete all records in the time_audit table?",
                                                 "Information|1 record(s) deleted."}));
}

TEST_F(DataManagerWindowTest, TheRecordPageEditsAndSavesWithoutWritingTheId) {
    addEmployee("Ann");
    addEmployee("Bob");
    config->DMDetailView = false;
    open(0);
    // With DMDetailView false the window opens on the record page.
    ASSERT_EQ(window->pcDataView->currentIndex(), 2);
    TDataStringGridModel& record = window->sgRecord->Grid();
    // Cells takes column then row, while index takes row then column. Cells(0,1) is the name of
    // field 1 and Cells(1,1) its value.
    EXPECT_EQ(record.Cells(0, 1), "employee_name");
    EXPECT_EQ(record.Cells(1, 1), "Ann");
    // Row 0 holds the id field. Writing it, and writing the field name in column 0 of row 6, must
    // not reach the table.
    record.setData(record.index(0, 1), "999");
    record.setData(record.index(1, 1), "Anna");
    record.setData(record.index(6, 1), "back soon");
    record.setData(record.index(6, 0), "renamed");
    EXPECT_TRUE(record.Modified);
    // Moving to the next record posts the edits first.
    trigger("nbNext");
    EXPECT_EQ(value("SELECT employee_name FROM employees WHERE id=1").toString(), "Anna");
    EXPECT_EQ(value("SELECT comment FROM employees WHERE id=1").toString(), "back soon");
    EXPECT_EQ(value("SELECT COUNT(*) FROM employees WHERE id=999"), QVariant(qint64(0)));
    EXPECT_EQ(record.Cells(1, 1), "Bob") << "the view follows the navigator";
    EXPECT_FALSE(record.Modified);

    record.setData(record.index(1, 1), "Bobby");
    trigger("nbCancel");
    EXPECT_EQ(record.Cells(1, 1), "Bob");
    record.setData(record.index(1, 1), "Bobby");
    trigger("nbInsert");
    // An insert is refused while the record page holds unsaved edits, so the row count stays 2.
    EXPECT_EQ(data().rowCount(), 2) << "no insert while the record view holds edits";
    trigger("nbPost");
    EXPECT_EQ(value("SELECT employee_name FROM employees WHERE id=2").toString(), "Bobby");

    // An insert followed by a post on the record page adds a row with the next id.
    trigger("nbInsert");
    record.setData(record.index(1, 1), "Cleo");
    trigger("nbPost");
    EXPECT_EQ(value("SELECT employee_name FROM employees WHERE id=3").toString(), "Cleo");
}

TEST_F(DataManagerWindowTest, LookupDropDownsFollowTheEntryAndWriteTheKey) {
    addEmployee("Ann");
    const qint64 bob = addEmployee("Bob");
    addInterval(1, QDateTime(QDate(2026, 3, 11), QTime(8, 0)), QDateTime());
    open(3);
    // All three lookups of the time audit table have a column.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(grid().LookupColumn(i).isEmpty()) << i;
    const int employee = col("employee_id");
    clickCell(0, employee);
    QComboBox* combo = grid().LookupCombo(0);
    EXPECT_EQ(combo->objectName(), "DBLookupComboBox1");
    ASSERT_TRUE(combo->isVisible());
    EXPECT_EQ(combo->currentText(), "Ann");
    combo->setCurrentIndex(combo->findText("Bob"));
    // Emitting activated stands for the user's pick; the combo writes the chosen employee's key,
    // not the name.
    emit combo->activated(combo->currentIndex());
    EXPECT_EQ(value("SELECT employee_id FROM time_audit"), QVariant(bob));
    clickCell(0, col("time_in"));
    // The combo hides when another cell becomes current.
    EXPECT_FALSE(combo->isVisible());
    // Columns are as wide as what they show.
    const QFontMetrics metrics(grid().font());
    EXPECT_GE(grid().columnWidth(col("time_in")), metrics.horizontalAdvance(data().index(0, col("time_in")).data().toString()));
    // Every cell of the column shows the name, not the number; a key without a row keeps its number.
    EXPECT_EQ(grid().ShownText(data().index(0, employee)), "Bob");
    // A column without a lookup shows its model text unchanged.
    EXPECT_EQ(grid().ShownText(data().index(0, col("time_in"))), data().index(0, col("time_in")).data().toString());
    // The write goes past the window's model, so open reloads before the check.
    RawDb(databasePath()).exec("UPDATE time_audit SET employee_id=99");
    open(3);
    // Key 99 has no employee row, so the raw number is shown.
    EXPECT_EQ(grid().ShownText(data().index(0, employee)), "99");

    clickEntry(1);
    EXPECT_EQ(grid().LookupColumn(0), "employee_to_id");
    EXPECT_EQ(grid().LookupColumn(1), "employee_from_id");
    // In the messages table only the first two columns have lookups.
    for (int i = 2; i < 5; ++i) EXPECT_TRUE(grid().LookupColumn(i).isEmpty()) << i;
}

TEST_F(DataManagerWindowTest, SaveAndNewAddsARecordAndSaveAndCloseWritesItAndCloses) {
    addEmployee("Ann");
    open(0);
    trigger("btnSaveAndNew");
    ASSERT_EQ(data().rowCount(), 2);
    // Save and New adds an unsaved row at the end, to be written by a later post.
    EXPECT_TRUE(data().HasPendingInsert());
    const QModelIndex name = data().index(1, col("employee_name"));
    grid().setCurrentIndex(name);
    grid().edit(name);
    // Typing goes to the editor that edit() opened, which holds the focus.
    QTest::keyClicks(QApplication::focusWidget(), "Dora");
    trigger("btnSaveAndClose");
    // Save and Close posts the pending row, then hides the window.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(value("SELECT employee_name FROM employees WHERE id=2").toString(), "Dora");
}

TEST_F(DataManagerWindowTest, AnEditOfARecordChangedElsewhereAsksBeforeOverwriting) {
    addEmployee("Ann");
    open(0);
    // This change goes straight to the database while the window's model still holds the old row.
    RawDb(databasePath()).exec("UPDATE employees SET comment='theirs'");
    scripted->answers.enqueue(mb::IDNO);
    // Answering No to the overwrite question makes setData fail, and the model then shows the
    // other writer's value.
    ASSERT_FALSE(data().setData(data().index(0, col("comment")), "mine"));
    EXPECT_EQ(data().Text(0, col("comment")), "theirs");
    ASSERT_EQ(scripted->messageCount(), 1);
    EXPECT_EQ(scripted->lastMessage()->caption, "Confirmation");
    EXPECT_TRUE(scripted->lastMessage()->text.startsWith("This record was changed by another user"));
}
