/*
 * Checks what each action on the board page shows in its rows, writes to the employees table and
 * records in time_audit. Each test adds records through the fixture, calls start() to build the
 * form, then clicks cells or sets model data and compares board rows, stored records and audit
 * counts. A test that expects warnings announces them first with prompts->expectMessages. The
 * tests also cover the cell editors, tool tips, flags that follow the security state, the name
 * finder, timed reloads, a failed connection and the new-database dialog.
 */
#include "BoardFixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <limits>

#include "board/ui/BoardPage.h"
#include "board/ui/NewDatabaseDialog.h"
#include "data/DataFns.h"
#include "settings/Config.h"
#include "widgets/Ribbon.h"

namespace {
// Fixed moments for the fixture clock, so values written on a status change can be predicted: a
// departure stores Now as its time left, and Out employees are created with LeftAt and BackOn.
const QDate Today(2026, 3, 11);
const QTime Now(10, 0, 0);
const QTime LeftAt(8, 30, 0);
const QDate BackOn(2026, 3, 12);
constexpr int InCol = 1, OutCol = 2;
// With column 3 at 08:00 and one column per hour, 10:00 is 3+2=5 and 14:00 is 3+6=9.
constexpr int Slot10 = 5, Slot14 = 9;  // 60-minute slots from 08:00 start at column 3

// One row of the table-driven test: the starting state and clicked column, then the expected board
// row, stored record and interval counts.
struct StateCase {
    const char* name;
    bool startIn;
    int clickCol;
    // the row on the board afterwards
    bool boardIn;
    // -1 in the cases where the row is expected to show no slot.
    int boardSlot;
    QTime boardTimeLeft;
    QDate boardDate;
    QString boardComment;
    // what the database holds afterwards
    int storedIn;
    // QTime(0, 0) in the cases that expect no return time.
    QTime storedTimeBack;
    QDate storedDate;  // invalid: 0001-01-01
    QTime storedTimeLeft;
    QString storedComment;
    // intervals of the employee afterwards
    int openIntervals;
    int closedIntervals;
};
}  // namespace

// Adds nothing; every helper used below comes from BoardFixture.
class StatusChangeTest : public BoardFixture {};

// Fills in the dialog that asks for the first administrator when it opens, and presses OK.
static void answerNewDatabaseDialog(const QString& name, const QString& password, const QString& confirm) {
    // A zero-delay timer runs once the dialog's modal loop is turning, so this must be called
    // before the click that opens the dialog, because that click does not return until the dialog
    // closes.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<NewDatabaseDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTest::keyClicks(dialog->edtName, name);
        QTest::keyClicks(dialog->edtPassword, password);
        QTest::keyClicks(dialog->edtConfirm, confirm);
        QTest::mouseClick(dialog->buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
}

// Every start state with every click, checked on the board, in the employees table and in
// time_audit at once.
TEST_F(StatusChangeTest, EveryStateChangeShowsStoresAndAuditsAsExpected) {
    const QString comment = "Dentist's";
    // For example "Out, untick Out" starts Out with 14:00 back; afterwards the row shows In with
    // slot 14 still marked, 14:00 and the comment are kept in storage, and one interval is open.
    const QList<StateCase> cases = {
        {"In, untick In", true, InCol, false, -1, Now, Today, "", 0, QTime(0, 0), Today, Now, "", 0, 1},
        {"In, tick Out", true, OutCol, false, -1, Now, Today, "", 0, QTime(0, 0), Today, Now, "", 0, 1},
        {"Out, tick In", false, InCol, true, -1, {}, {}, "", 1, QTime(0, 0), {}, QTime(0, 0), "", 1, 0},
        {"Out, untick Out",
         false,
         OutCol,
         true,
         Slot14,
         {},
         {},
         comment,
         1,
         QTime(14, 0),
         {},
         QTime(0, 0),
         comment,
         1,
         0},
        {"Out, tick a slot", false, Slot10, false, Slot10, LeftAt, BackOn, comment, 0, QTime(10, 0), BackOn, LeftAt,
         comment, 0, 0},
        {"Out, untick the slot", false, Slot14, false, -1, LeftAt, BackOn, comment, 0, QTime(0, 0), BackOn, LeftAt,
         comment, 0, 0},
        {"In, tick a slot", true, Slot10, true, -1, {}, {}, "", 1, QTime(0, 0), {}, QTime(0, 0), "", 1, 0},
    };
    // Set once before the loop, so every departure in the cases records 10:00 as its time left.
    services.clock().now = QDateTime(Today, Now);

    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own employee named after the case, so rowOf finds its row and the
        // audit counts concern only that id.
        qint64 id =
            c.startIn ? addEmployee(c.name, true) : addEmployee(c.name, false, QTime(14, 0), BackOn, LeftAt, comment);
        // An In employee starts with an interval open since 08:00; the cases that send them Out
        // expect it closed (0 open, 1 closed).
        if (c.startIn) openInterval(id, QDateTime(Today, QTime(8, 0)));
        // The form is built on the first pass only; later passes reload it.
        if (!form) start();
        // Needed so the employee added for this case appears on the board.
        form->LoadBoard();
        const int r = rowOf(c.name);
        ASSERT_GE(r, 0);

        click(r, c.clickCol);

        const BoardRow& row = board().row(r);
        EXPECT_EQ(row.In, c.boardIn);
        EXPECT_EQ(row.SlotCol, c.boardSlot);
        EXPECT_EQ(row.TimeLeft, c.boardTimeLeft);
        EXPECT_EQ(row.DateBack, c.boardDate);
        EXPECT_EQ(row.Comment, c.boardComment);

        const Stored s = stored(id);
        EXPECT_EQ(s.checkedIn, c.storedIn);
        EXPECT_EQ(s.timeBack, c.storedTimeBack);
        // The return date is stored as a day number; an invalid expected date stands for
        // NoDateDays().
        EXPECT_DOUBLE_EQ(s.dateBack, c.storedDate.isValid() ? DateToDays(c.storedDate) : NoDateDays());
        EXPECT_EQ(s.timeLeft, c.storedTimeLeft);
        EXPECT_EQ(s.comment, c.storedComment);

        EXPECT_EQ(count(QString("SELECT COUNT(*) FROM time_audit WHERE employee_id=%1 AND time_out IS NULL").arg(id)),
                  c.openIntervals);
        EXPECT_EQ(
            count(QString("SELECT COUNT(*) FROM time_audit WHERE employee_id=%1 AND time_out IS NOT NULL").arg(id)),
            c.closedIntervals);
    }
    // No case may raise a message; on failure the collected messages are printed.
    EXPECT_EQ(prompts->messageCount(), 0) << prompts->messages().join("\n").toStdString();
}

// The time left is taken from storage and is not recomputed at a reload or at a later save.
TEST_F(StatusChangeTest, ADepartureSurvivesAReloadAndALaterSaveKeepsItsTime) {
    const qint64 id = addEmployee("Daniel", true);
    openInterval(id, QDateTime(Today, QTime(8, 0)));
    services.clock().now = QDateTime(Today, Now);
    start();
    click(rowOf("Daniel"), OutCol);

    // The clock moves on, so a recomputed time left would read 11:15 rather than 10:00.
    services.clock().now = QDateTime(Today, QTime(11, 15));
    form->LoadBoard();
    const int r = rowOf("Daniel");
    EXPECT_EQ(board().row(r).TimeLeft, Now);
    EXPECT_EQ(board().row(r).DateBack, Today);

    // Ticking the 14:00 slot saves the row again; its stored time left must stay 10:00.
    click(r, Slot14);
    EXPECT_EQ(stored(id).timeLeft, Now);
    form->LoadBoard();
    EXPECT_EQ(board().row(rowOf("Daniel")).TimeLeft, Now);
    EXPECT_EQ(board().row(rowOf("Daniel")).SlotCol, Slot14);
}

// Rows are told apart by id, not by name.
TEST_F(StatusChangeTest, TwoEmployeesWithOneNameKeepTheirOwnRows) {
    const qint64 first = addEmployee("Sam Lee", false);
    const qint64 second = addEmployee("Sam Lee", false, QTime(9, 0), BackOn, LeftAt, "Training");
    start();
    ASSERT_EQ(board().rowCount(), 2);
    // The test expects row 0 to be the first employee added.
    click(0, InCol);
    EXPECT_EQ(stored(first).checkedIn, 1);
    // The second record is compared whole: none of its fields may change.
    EXPECT_EQ(stored(second), (Stored{0, QTime(9, 0), DateToDays(BackOn), LeftAt, "Training"}));
    EXPECT_EQ(count(QString("SELECT COUNT(*) FROM time_audit WHERE employee_id=%1").arg(first)), 1);
    EXPECT_EQ(count(QString("SELECT COUNT(*) FROM time_audit WHERE employee_id=%1").arg(second)), 0);
}

// Writes go through the model's setData with text, as an editor would.
TEST_F(StatusChangeTest, EditedCellsAreSavedAndABadDateIsRefusedWithAWarning) {
    const qint64 id = addEmployee("Anna", false, QTime(14, 0), BackOn, LeftAt, "");
    start();
    const int r = rowOf("Anna");
    const SlotLayout& layout = board().layout();

    EXPECT_TRUE(board().setData(board().index(r, layout.CommentCol()), "At the manager's desk"));
    EXPECT_EQ(stored(id).comment, "At the manager's desk");

    // An empty text clears the return date.
    EXPECT_TRUE(board().setData(board().index(r, layout.DateCol()), ""));
    EXPECT_DOUBLE_EQ(stored(id).dateBack, NoDateDays());

    const Stored before = stored(id);
    // Announced before the call because exactly one warning is expected.
    prompts->expectMessages(1);
    // 31 February does not exist, so setData returns false and the stored record must equal the
    // copy taken before.
    EXPECT_FALSE(board().setData(board().index(r, layout.DateCol()), "31/02/2026"));
    EXPECT_EQ(stored(id), before);
    ASSERT_NE(prompts->lastMessage(), nullptr);
    EXPECT_EQ(prompts->lastMessage()->caption, "Warning");
    EXPECT_EQ(prompts->lastMessage()->text,
              "'31/02/2026' is not a valid date. Type the date as dd/MM/yyyy, for example 11/03/2026.");

    EXPECT_TRUE(board().setData(board().index(r, layout.DateCol()), "20/03/2026"));
    EXPECT_DOUBLE_EQ(stored(id).dateBack, DateToDays(QDate(2026, 3, 20)));
}

// A click on the comment cell opens an editor named edtComment.
TEST_F(StatusChangeTest, EditingACommentThroughItsEditorWritesIt) {
    const qint64 id = addEmployee("Anna", false);
    start();
    const int r = rowOf("Anna");
    click(r, board().layout().CommentCol());
    auto* editor = form->grdBoard->findChild<QLineEdit*>("edtComment");
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "Back at two");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the view commits an editor on Return from its event queue
    EXPECT_EQ(stored(id).comment, "Back at two");
}

// A typed date the board cannot read: the warning, then the editor again with the typed text.
TEST_F(StatusChangeTest, ABadDateTypedInTheEditorComesBackForCorrection) {
    const qint64 id = addEmployee("Anna", false, QTime(14, 0), BackOn, LeftAt, "");
    start();
    const int r = rowOf("Anna");
    click(r, board().layout().DateCol());
    auto* editor = form->grdBoard->findChild<QLineEdit*>("edtDateToReturn");
    ASSERT_NE(editor, nullptr);
    // Selects the current date so the typed text replaces it.
    editor->selectAll();
    QTest::keyClicks(editor, "32/13/2026");
    prompts->expectMessages(1);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompts->lastMessage() && prompts->lastMessage()->text.startsWith("'32/13/2026' is not a valid date"));
    // Looked up again rather than reusing the earlier pointer, because the reopened editor may be
    // a different widget.
    editor = form->grdBoard->findChild<QLineEdit*>("edtDateToReturn");
    ASSERT_NE(editor, nullptr) << "the editor opens again";
    EXPECT_EQ(editor->text(), "32/13/2026");
    // The cursor stays on the date cell that was refused.
    EXPECT_EQ(form->grdBoard->currentIndex(), board().index(r, board().layout().DateCol()));
    editor->selectAll();
    QTest::keyClicks(editor, "20/03/2026");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(stored(id).dateBack, DateToDays(QDate(2026, 3, 20)));
}

// The comment editor keeps the width of its column however much is typed; a cut text shows whole
// as the cell's tool tip, a text that fits has none.
TEST_F(StatusChangeTest, ACutCommentShowsWholeAsAToolTipAndItsEditorStaysInItsColumn) {
    const QString longComment = "At the regional office in the afternoon, back tomorrow morning before nine";
    addEmployee("Anna", false, QTime(14, 0), BackOn, LeftAt, longComment);
    addEmployee("Bruno", false, QTime(14, 0), BackOn, LeftAt, "Lunch");
    start();
    form->show();
    form->resize(900, 600);  // the comment column, which takes the free width, narrower than the texts
    QApplication::processEvents();
    const int commentCol = board().layout().CommentCol();
    // What the tool tip shows: a tool tip that looks like rich text is shown as rich text.
    const auto toolTipOf = [&](int r) {
        const QRect cell = form->grdBoard->visualRect(board().index(r, commentCol));
        // Sent to the viewport as a hover would be: the position in viewport coordinates, the
        // global one mapped from it.
        QHelpEvent help(QEvent::ToolTip, cell.center(), form->grdBoard->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(form->grdBoard->viewport(), &help);
        // No tool tip gives an empty string, which is what a comment that fits expects.
        if (!QToolTip::isVisible()) return QString();
        QTextDocument shown;
        // Converts what the tool tip shows into plain text, so that rich and plain tool tips
        // compare alike with the raw comment.
        if (Qt::mightBeRichText(QToolTip::text()))
            shown.setHtml(QToolTip::text());
        else
            shown.setPlainText(QToolTip::text());
        return shown.toPlainText();
    };
    EXPECT_EQ(toolTipOf(rowOf("Bruno")), QString());
    EXPECT_EQ(toolTipOf(rowOf("Anna")), longComment);
    // A comment written as HTML shows its tags.
    const QString html =
        "<h1>Out</h1><img src=\"x.png\" width=\"900\"> <b>all day</b> at the regional office, back tomorrow";
    // Written straight to the database, so a refresh is needed before the board shows it.
    sql("UPDATE employees SET comment=? WHERE employee_name='Anna'", {html});
    form->btnRefreshClick();
    // The displayed text equals the raw HTML only if the tool tip shows the markup as text instead
    // of rendering it.
    EXPECT_EQ(toolTipOf(rowOf("Anna")), html);

    click(rowOf("Bruno"), commentCol);
    auto* editor = form->grdBoard->findChild<QLineEdit*>("edtComment");
    ASSERT_NE(editor, nullptr);
    const int width = editor->width();
    // Long enough to run past the narrow comment column.
    QTest::keyClicks(editor, " and then a very long walk along the river to the other building");
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->width(), width);
    EXPECT_LE(editor->width(), form->grdBoard->columnWidth(commentCol));
    // Hidden so the tool tip does not stay on screen after this test.
    QToolTip::hideText();
}

TEST_F(StatusChangeTest, ASaveThatFailsIsShownWritesNothingAndTheBoardShowsWhatTheDatabaseHolds) {
    const qint64 id = addEmployee("Anna", true);
    start();
    // With the audit table gone, the interval that goes with the status change cannot be written.
    sql("DROP TABLE time_audit");
    prompts->expectMessages(1);
    click(rowOf("Anna"), OutCol);
    // Straight after the click the row still shows the new state.
    EXPECT_FALSE(board().row(rowOf("Anna")).In);
    ASSERT_NE(prompts->lastMessage(), nullptr);
    EXPECT_EQ(prompts->lastMessage()->caption, "Warning");
    EXPECT_TRUE(prompts->lastMessage()->text.contains("time_audit")) << prompts->lastMessage()->text.toStdString();
    // The row and its interval go together: without the audit the row keeps its stored state.
    EXPECT_EQ(stored(id).checkedIn, 1);
    // Once pending events are handled, the board is back to what is stored.
    QCoreApplication::processEvents();
    EXPECT_TRUE(board().row(rowOf("Anna")).In) << "the board shows the row as stored again";
    // The failed save gives exactly one warning.
    EXPECT_EQ(prompts->messageCount(), 1);
}

// The same board shows resources, whose intervals go to time_audit with a resource_id.
TEST_F(StatusChangeTest, TheResourceViewShowsAndWritesResources) {
    addEmployee("Anna", true);
    const qint64 van = addResource("Delivery van", false);
    addResource("Meeting room", true);
    start();
    QTest::mouseClick(form->ribbon->findChild<QToolButton*>("btnResourceView"), Qt::LeftButton);
    ASSERT_EQ(board().rowCount(), 2);
    EXPECT_EQ(board().row(0).Name, "Delivery van");
    click(0, InCol);
    EXPECT_EQ(stored(van, "resources").checkedIn, 1);
    // A resource's interval has no employee_id.
    EXPECT_EQ(count(QString("SELECT COUNT(*) FROM time_audit WHERE resource_id=%1 AND employee_id IS NULL").arg(van)),
              1);

    // Switching back must show employees only, not a mix.
    QTest::mouseClick(form->ribbon->findChild<QToolButton*>("btnEmployeeView"), Qt::LeftButton);
    ASSERT_EQ(board().rowCount(), 1);
    EXPECT_EQ(board().row(0).Name, "Anna");
}

TEST_F(StatusChangeTest, TheSpecialRowsNeverShowAndAReloadLeavesNoBlankRows) {
    // Inserted directly; with the two added below, four records exist but the board is expected to
    // show two.
    sql("INSERT INTO employees (employee_name,checked_in) VALUES ('Administrator',1),('Manager',1)");
    const qint64 gone = addEmployee("Leaving soon", true);
    addEmployee("Staying", false);
    start();
    EXPECT_EQ(board().rowCount(), 2);
    // After the delete, a refresh must shrink the board to one row rather than leave a blank one.
    sql(QString("DELETE FROM employees WHERE id=%1").arg(gone));
    form->btnRefreshClick();
    ASSERT_EQ(board().rowCount(), 1);
    EXPECT_EQ(board().row(0).Name, "Staying");
}

TEST_F(StatusChangeTest, TheEditingRuleFollowsTheSecurityState) {
    // Turns security on in the shared settings before the form is built.
    shared({{"Options", "Security", "1"}});
    addEmployee("Clerk", false);
    addEmployee("Boss", false);
    start();
    TConfig& config = form->Config();
    const int clerk = rowOf("Clerk"), boss = rowOf("Boss");
    struct Case {
        const char* who;
        bool security;
        SecurityLevels level;
        QString loginName;
        bool clerkEditable, bossEditable;
    };
    const QList<Case> cases = {
        {"security off", false, slNone, "", true, true},
        {"nobody logged in", true, slNone, "", false, false},
        {"employee Clerk", true, slUser, "Clerk", true, false},
        {"manager Clerk", true, slManager, "Clerk", true, false},
        {"administrator", true, slAdmin, "Administrator", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        // The configuration is changed in place without a reload, so the flags must be worked out
        // afresh at each call.
        config.Security = c.security;
        config.SecurityLevel = c.level;
        config.LoginName = c.loginName;
        // A cell counts as changeable if it is either checkable or editable: a user or manager
        // named Clerk may change only their own row, an administrator every row, and nobody when
        // security is on and no one is logged in.
        for (int col : {InCol, OutCol, Slot10, board().layout().CommentCol()}) {
            EXPECT_EQ(bool(board().flags(board().index(clerk, col)) & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable)),
                      c.clerkEditable);
            EXPECT_EQ(bool(board().flags(board().index(boss, col)) & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable)),
                      c.bossEditable);
        }
        // The first column takes no edits in any case.
        EXPECT_FALSE(board().flags(board().index(clerk, 0)) & Qt::ItemIsEditable);
    }

    config.Security = true;
    config.SecurityLevel = slUser;
    config.LoginName = "Clerk";
    // A click the flags refuse must not change the row.
    click(boss, InCol);
    EXPECT_FALSE(board().row(boss).In);
    click(clerk, InCol);
    EXPECT_TRUE(board().row(clerk).In);
    // An In row's last three cells take no edits, whoever asks.
    config.Security = false;
    EXPECT_FALSE(board().flags(board().index(clerk, board().layout().TimeLeftCol())) & Qt::ItemIsEditable);
    click(clerk, board().layout().CommentCol());
    EXPECT_EQ(form->grdBoard->findChild<QLineEdit*>("edtComment"), nullptr);
}

TEST_F(StatusChangeTest, TheFinderHighlightsTheFirstMatchInAnyCase) {
    addEmployee("Robert", true);
    addEmployee("Daniel", true);
    addEmployee("ANNA", true);
    start();
    QLineEdit* finder = form->cboEmployee->lineEdit();
    // "an" fits Daniel and, ignoring case, ANNA; Daniel's row is expected as the first match, and
    // "ann" then fits ANNA alone.
    QTest::keyClicks(finder, "an");
    EXPECT_EQ(board().highlightedRow(), rowOf("Daniel"));
    EXPECT_EQ(form->page().iLastSelRow, rowOf("Daniel"));
    // The highlight colours the row's cells, here column 3, while other rows get no background.
    EXPECT_EQ(board().data(board().index(rowOf("Daniel"), 3), Qt::BackgroundRole).value<QBrush>().color(),
              QColor(Qt::yellow));
    EXPECT_FALSE(board().data(board().index(rowOf("ANNA"), 0), Qt::BackgroundRole).isValid());
    QTest::keyClicks(finder, "n");
    EXPECT_EQ(board().highlightedRow(), rowOf("ANNA"));
    const QColor normal = finder->palette().color(QPalette::Base);
    // "annzz" fits no one; the list keeps all three names and the box changes colour and tool tip.
    QTest::keyClicks(finder, "zz");
    EXPECT_EQ(board().highlightedRow(), -1);
    EXPECT_EQ(form->cboEmployee->count(), 3);
    EXPECT_NE(finder->palette().color(QPalette::Base), normal) << "nothing matches: the box says so";
    EXPECT_EQ(form->cboEmployee->toolTip(), "No name on the board matches");
    // Two backspaces take the text back to "ann", which fits ANNA again and restores the box.
    QTest::keyClick(finder, Qt::Key_Backspace);
    QTest::keyClick(finder, Qt::Key_Backspace);
    EXPECT_EQ(board().highlightedRow(), rowOf("ANNA"));
    EXPECT_EQ(finder->palette().color(QPalette::Base), normal);
    EXPECT_EQ(form->cboEmployee->toolTip(), QString());
}

TEST(BoardTimerTest, RatesBecomeIntervalsOfAtLeastOneSecondThatNeverOverflow) {
    const struct {
        int seconds;
        int ms;
    } cases[] = {{0, 1000}, {-5, 1000}, {1, 1000}, {60, 60000}, {std::numeric_limits<int>::max(), 2147483000}};
    for (const auto& c : cases) EXPECT_EQ(BoardPage::TimerIntervalMs(c.seconds), c.ms) << c.seconds;
}

TEST_F(StatusChangeTest, ABadTimeInTheSharedFileIsShownAndTheBoardStillLoads) {
    shared({{"Scheduler", "StartTime", "nine"}});
    addEmployee("Anna", true);
    // The shared file is read when the window is made and again once the database is open.
    prompts->expectMessages(2);
    start();
    EXPECT_FALSE(form->pnlConnectionError->isVisible());
    EXPECT_EQ(board().rowCount(), 1);
    // Both reads give the same warning, recorded as caption|text.
    EXPECT_EQ(prompts->messages(), QStringList(2, "Warning|'nine' is not a valid time"));
}

TEST_F(StatusChangeTest, TheBoardModelPassesTheModelTester) {
    addEmployee("Anna", true);
    addEmployee("Daniel", false, QTime(9, 0), BackOn, LeftAt, "x");
    start();
    // Fatal mode stops at the first break of the model contract during the reload, click and
    // refresh below.
    QAbstractItemModelTester tester(&board(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    form->LoadBoard();
    click(rowOf("Anna"), OutCol);
    form->RefreshControls();
    EXPECT_EQ(board().rowCount(), 2);
}

TEST_F(StatusChangeTest, AFailedConnectionIsShownAboveTheBoardAndANewDatabaseCanBeMade) {
    QFile::remove(dbPath());
    QFile broken(dbPath());
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Any file that is not a database makes the connection fail.
    broken.write("this is not a database");
    broken.close();
    start();
    EXPECT_TRUE(form->pnlConnectionError->isVisible());
    EXPECT_TRUE(form->lblConnectionError->text().startsWith("The file " + QDir::toNativeSeparators(dbPath())));
    EXPECT_TRUE(form->lblConnectionError->text().contains("is not a database Presenzo can read"))
        << form->lblConnectionError->text().toStdString();
    EXPECT_FALSE(form->lblConnectionError->text().contains("Provider"));
    EXPECT_EQ(board().rowCount(), 0);

    // What the program ships with lands in the data folder, without replacing what is there.
    QDir().mkpath(dataFolder() + "Data/Reports");
    QFile shipped(dataFolder() + "Data/Reports/Shipped.fr3");
    ASSERT_TRUE(shipped.open(QIODevice::WriteOnly));
    shipped.close();

    // Consumed by the next yes/no question the program asks.
    prompts->answers.enqueue(mb::IDYES);
    // Scheduled before the click because the click blocks while the dialog is open.
    answerNewDatabaseDialog("Office Chief", "pass phrase", "pass phrase");
    QTest::mouseClick(form->pnlConnectionError->findChild<QPushButton*>("btnCreateDatabase"), Qt::LeftButton);
    EXPECT_FALSE(form->pnlConnectionError->isVisible());
    EXPECT_TRUE(dm->IsOpen());
    // The unreadable file is expected to be kept beside the new one with .bak added.
    EXPECT_TRUE(QFile::exists(dbPath() + ".bak"));
    // The shipped Data/Reports file lands in the data folder's Reports folder.
    EXPECT_TRUE(QFile::exists(dataFolder() + "Reports/Shipped.fr3"));
    SecurityLevels level = slNone;
    bool passwordOk = false;
    // The name and password typed into the dialog must log in as an administrator.
    EXPECT_TRUE(CheckPassword(*dm, "Office Chief", "pass phrase", level, passwordOk));
    EXPECT_TRUE(passwordOk);
    EXPECT_EQ(level, slAdmin);
}

TEST_F(StatusChangeTest, TheNewDatabaseDialogWantsANameAndTheSamePasswordTwice) {
    NewDatabaseDialog dialog;
    auto* ok = dialog.buttons->button(QDialogButtonBox::Ok);
    const struct {
        const char *name, *password, *confirm, *problem;
    } cases[] = {
        {"", "pw", "pw", "Type the administrator's name."},
        {"Chief", " ", " ", "Choose a password."},
        {"Chief", "one", "two", "The two passwords differ."},
        {"Chief", "one", "one", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        // All three fields are cleared so each case starts from empty boxes.
        for (QLineEdit* edit : {dialog.edtName, dialog.edtPassword, dialog.edtConfirm}) edit->clear();
        QTest::keyClicks(dialog.edtName, c.name);
        QTest::keyClicks(dialog.edtPassword, c.password);
        QTest::keyClicks(dialog.edtConfirm, c.confirm);
        EXPECT_EQ(dialog.lblProblem->text(), c.problem);
        EXPECT_EQ(ok->isEnabled(), QString(c.problem).isEmpty());
    }
}

TEST_F(StatusChangeTest, CancellingTheNewDatabaseDialogMakesNothing) {
    QFile::remove(dbPath());
    start();
    ASSERT_TRUE(form->pnlConnectionError->isVisible());
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<NewDatabaseDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Rejecting the dialog must leave no database file and keep the error bar.
        dialog->reject();
    });
    QTest::mouseClick(form->pnlConnectionError->findChild<QPushButton*>("btnCreateDatabase"), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(dbPath()));
    EXPECT_TRUE(form->pnlConnectionError->isVisible());
}

TEST_F(StatusChangeTest, TheTimerNeverThrowsAwayWhatIsBeingTyped) {
    // A rate of 1 second gives a 1000 ms interval.
    shared({{"Options", "AutoRefresh", "1"}, {"Options", "RefreshRate", "1"}});
    const qint64 id = addEmployee("Anna", false);
    start();
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_EQ(form->Timer1->interval(), 1000);

    click(rowOf("Anna"), board().layout().CommentCol());
    QPointer<QLineEdit> editor = form->grdBoard->findChild<QLineEdit*>("edtComment");
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "Back at");
    sql(QString("UPDATE employees SET comment='changed elsewhere' WHERE id=%1").arg(id));
    // Called directly so the tick happens while the editor is still open.
    form->page().Timer1Timer();
    ASSERT_FALSE(editor.isNull()) << "a timed reload closed the editor";
    // The row keeps the old empty comment: the timed reload left the row being edited alone.
    EXPECT_EQ(board().row(rowOf("Anna")).Comment, "");
    QTest::keyClicks(editor, " two");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(stored(id).comment, "Back at two");
    // Once the editor has closed, the next tick loads the change made elsewhere.
    sql(QString("UPDATE employees SET comment='changed elsewhere' WHERE id=%1").arg(id));
    form->page().Timer1Timer();
    EXPECT_EQ(board().row(rowOf("Anna")).Comment, "changed elsewhere");
}

TEST_F(StatusChangeTest, AReloadKeepsTheScrollPositionAndAFailingTimerWarnsOnce) {
    // Zero-padded names, 80 rows, so the board needs a scroll bar.
    for (int i = 0; i < 80; ++i) addEmployee(QString("Employee %1").arg(i, 2, 10, QChar('0')), true);
    start();
    QScrollBar* scroll = form->grdBoard->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);
    scroll->setValue(scroll->maximum());
    const int bottom = scroll->value();
    form->LoadBoard();
    EXPECT_EQ(scroll->value(), bottom);

    // Renaming the table makes every later load fail.
    sql("ALTER TABLE employees RENAME TO staff");
    prompts->expectMessages(1);
    // Three failing ticks in a row give only one warning.
    for (int tick = 0; tick < 3; ++tick) form->page().Timer1Timer();
    EXPECT_EQ(prompts->messageCount(), 1);
    prompts->expectMessages(1);
    // A refresh asked for by hand warns again.
    form->btnRefreshClick();
    EXPECT_EQ(prompts->messageCount(), 2);
    // After failed loads the board keeps the 80 rows it had.
    EXPECT_EQ(board().rowCount(), 80);
}
