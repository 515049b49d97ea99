/*
 * Tests how the data manager window saves a record when a second connection to the same database
 * has changed that record since the window read it. SetUp builds a second TDM from its own
 * TConfig, pointed at the same data folder and connection string. Helpers let that second
 * connection tick a person Out through the board code or write columns of the record directly.
 * Each test edits the record page or the grid, posts, and then checks the stored columns, the
 * shown cells and any confirmation the scripted message boxes recorded. The fake clock is set to
 * 10:30 so stored times can be compared exactly.
 */
#include <gtest/gtest.h>

#include <QTabWidget>

#include "DataManagerWindowFixture.h"
#include "board/BoardStore.h"
#include "data/DayCount.h"
#include "widgets/DataStringGrid.h"

// Two workstations on one data folder: this one's data manager and another program's own settings and
// connection. What the other saved while this user edited a record stays, unless this user changed
// the same column and chose to save over it.
namespace {

class DataManagerConflictTest : public DataManagerWindowFixture {
protected:
    // The base SetUp runs first so dataFolder() and databasePath() exist before the second
    // configuration points at them. The clock is set before any board or save call reads it.
    void SetUp() override {
        DataManagerWindowFixture::SetUp();
        services.clock().now = QDateTime(QDate(2026, 3, 11), QTime(10, 30));
        otherConfig.DataPath = dataFolder();
        otherConfig.ConnectionString = ConnectionStringFor(databasePath());
        other = std::make_unique<TDM>(otherConfig);
        // An ASSERT here ends the test if the second connection cannot connect, and prints that
        // connection's own ErrorMsg.
        ASSERT_TRUE(other->ConnectToDB()) << other->ErrorMsg.toStdString();
    }
    void TearDown() override {
        // The second connection is released before the base TearDown runs, so it no longer has the
        // database open when the fixture finishes.
        other.reset();
        DataManagerWindowFixture::TearDown();
    }

    // On the record page each field is a row and its value sits in column 1, so type() finds the
    // row with col(column). Cells takes the column first and the row second.
    TDataStringGridModel& record() { return window->sgRecord->Grid(); }
    void type(const char* column, const QString& text) { record().setData(record().index(col(column), 1), text); }
    // Reads one column of the test employee's row straight from the database, not from the
    // window's model. The column name is pasted into the SQL as given.
    QVariant ann(const QString& column) {
        return value("SELECT " + column + " FROM employees WHERE employee_name='Ann'");
    }
    // Counts time_audit rows that have no time_out yet. Checking in opens such an interval and
    // checking out closes it, on the board and in the data manager alike.
    qint64 openIntervals() { return value("SELECT COUNT(*) FROM time_audit WHERE time_out IS NULL").toLongLong(); }

    // The other workstation's board ticks the person Out, as a user there would.
    void otherBoardTicksOut(const QString& name) {
        // The same layout is passed to LoadBoardRows and to SaveRowStatus, so the row is saved
        // against the slots it was loaded with.
        const SlotLayout layout(QTime(8, 0), QTime(18, 0), 30);
        // Walks the rows the second connection sees and changes only the one with the given name.
        // It sets that row to Out, with the clock's time as time left and the clock's date as date
        // back, saves it and returns. If no row has the name, the test fails.
        for (BoardRow row : LoadBoardRows(*other, BoardKind::Employees, layout)) {
            if (row.Name != name) continue;
            row.In = false;
            row.TimeLeft = services.clock().now.time();
            row.DateBack = services.clock().now.date();
            SaveRowStatus(*other, row, BoardKind::Employees, layout, true);
            return;
        }
        FAIL() << "no row " << name.toStdString();
    }
    // The other workstation's data manager changes columns of the person's record.
    void otherWrites(const QString& assignments) {
        // Writes through the second connection's store rather than the fixture's, so the window
        // sees the change as one made elsewhere. The assignments text is pasted into the SQL
        // unchanged.
        TQuery q(other->Store());
        q.SetSQL("UPDATE employees SET " + assignments + " WHERE employee_name='Ann'");
        q.ExecSQL();
        q.Close();
    }

    // Only DataPath and ConnectionString are set on this configuration before the second TDM is
    // built from it.
    TConfig otherConfig;
    std::unique_ptr<TDM> other;
};

}  // namespace

TEST_F(DataManagerConflictTest, AChangeOfOtherColumnsElsewhereIsKeptAndNotAsked) {
    // The employee starts checked in, with an empty comment and one open interval from 9:00 today,
    // so the board's tick Out has an interval to close.
    const qint64 id = addEmployee("Ann");
    exec("UPDATE employees SET checked_in=1, comment='' WHERE id=" + QString::number(id));
    exec("INSERT INTO time_audit (employee_id, time_in) VALUES (" + QString::number(id) + ", " +
         QString::number(todayAt(9)) + ")");
    config->DMDetailView = false;
    open(0);
    ASSERT_EQ(record().Cells(1, col("employee_name")), "Ann");

    // Both changes made elsewhere happen after the window read the record. They touch checked_in,
    // time_left, date_back, the audit row and security_level, and none of these is edited here.
    otherBoardTicksOut("Ann");
    otherWrites("security_level=2");
    type("comment", "back at two");
    // Only comment was typed, and nobody else changed it, so no question should appear. The
    // message count of zero catches any question that is asked anyway.
    trigger("nbPost");  // a question here would be answered Yes

    EXPECT_EQ(scripted->messageCount(), 0) << scripted->messages().join('\n').toStdString();
    EXPECT_EQ(ann("comment").toString(), "back at two");
    EXPECT_EQ(ann("security_level"), QVariant(qint64(2))) << "their change stays";
    EXPECT_EQ(ann("checked_in"), QVariant(qint64(0))) << "the board's Out stays";
    // The board stored the clock's 10:30 as a day fraction. The post must not write its own older
    // reading of time_left back over it.
    EXPECT_DOUBLE_EQ(ann("time_left").toDouble(), TimeToDays(QTime(10, 30)));
    EXPECT_EQ(openIntervals(), 0) << "the interval the board closed stays closed";
    EXPECT_EQ(value("SELECT COUNT(*) FROM time_audit").toLongLong(), 1);
    // After the post the record page is read again, so it shows security level 2 and checked_in
    // False rather than the values first read.
    EXPECT_EQ(record().Cells(1, col("security_level")), "2") << "the record shows what is stored now";
    EXPECT_EQ(record().Cells(1, col("checked_in")), "False");
}

TEST_F(DataManagerConflictTest, TheQuestionNamesTheColumnsBothChangedAndYesWritesOnlyThose) {
    // The stored row starts with comment lunch and security level 1. The other side then changes
    // both columns, while this user changes comment and the name.
    addEmployee("Ann");
    exec("UPDATE employees SET comment='lunch', security_level=1");
    config->DMDetailView = false;
    open(0);

    otherWrites("comment='meeting', security_level=2");
    type("comment", "dentist");
    type("employee_name", "Anna");
    scripted->answer(mb::IDNO);
    trigger("nbPost");
    // Only comment was changed on both sides, so the question names only it. security_level was
    // changed only by them and employee_name only by this user.
    ASSERT_EQ(scripted->messageCount(), 1);
    EXPECT_EQ(scripted->lastMessage()->caption, "Confirmation");
    EXPECT_EQ(scripted->lastMessage()->text,
              "The record was changed by another user since it was read.\r\n\r\n"
              "comment: theirs \"meeting\", yours \"dentist\"\r\n\r\n"
              "Save your values over theirs?");
    // No keeps their comment in the database, and the record page shows it afterwards.
    EXPECT_EQ(ann("comment").toString(), "meeting") << "No keeps theirs";
    EXPECT_EQ(record().Cells(1, col("comment")), "meeting") << "and shows it";

    // Second round: they change comment and time_back, and the user types comment and the name
    // again before answering Yes.
    otherWrites("comment='gym', time_back=0.5");
    type("comment", "dentist");
    type("employee_name", "Anna");
    scripted->answer(mb::IDYES);
    trigger("nbPost");
    ASSERT_EQ(scripted->messageCount(), 2);
    EXPECT_TRUE(scripted->lastMessage()->text.contains("comment: theirs \"gym\", yours \"dentist\""));
    // time_back was changed only by them, so it is not listed among the clashes.
    EXPECT_FALSE(scripted->lastMessage()->text.contains("time_back")) << "a column only they changed is no clash";
    // Yes writes the user's comment and name. security_level and time_back keep the values the
    // other side stored.
    EXPECT_EQ(value("SELECT comment FROM employees").toString(), "dentist");
    EXPECT_EQ(value("SELECT employee_name FROM employees").toString(), "Anna");
    EXPECT_EQ(value("SELECT security_level FROM employees"), QVariant(qint64(2))) << "their other columns stay";
    EXPECT_DOUBLE_EQ(value("SELECT time_back FROM employees").toDouble(), 0.5);
}

TEST_F(DataManagerConflictTest, ACheckedInChangeOverTheirsIsAStatusChange) {
    // The employee starts Out with a return date set. The other side changes only comment, so
    // ticking checked_in is no clash and is saved as a status change.
    addEmployee("Ann");
    exec("UPDATE employees SET checked_in=0, comment='x', date_back=" +
         QString::number(DateToDays(QDate(2026, 3, 12))));
    config->DMDetailView = false;
    open(0);

    otherWrites("comment='y'");
    type("checked_in", "True");
    trigger("nbPost");
    EXPECT_EQ(scripted->messageCount(), 0) << scripted->messages().join('\n').toStdString();
    EXPECT_EQ(ann("checked_in"), QVariant(qint64(1)));
    EXPECT_EQ(ann("comment").toString(), "y");
    EXPECT_DOUBLE_EQ(ann("date_back").toDouble(), NoDateDays()) << "coming in clears the return date";
    // Checking in through the record page opens one interval, just as the board does.
    EXPECT_EQ(openIntervals(), 1) << "and opens an interval";

    // The grid's tick box goes the same way, and asks only about the column clicked.
    window->pcDataView->setCurrentIndex(0);
    otherBoardTicksOut("Ann");
    EXPECT_EQ(openIntervals(), 0);
    otherWrites("comment='z'");
    scripted->answer(mb::IDNO);
    // Editing comment in the grid clashes on that column alone. Answering No makes setData return
    // false, and the question lists only comment with both values.
    EXPECT_FALSE(data().setData(data().index(0, col("comment")), "mine"));
    ASSERT_EQ(scripted->messageCount(), 1);
    EXPECT_TRUE(scripted->lastMessage()->text.contains("comment: theirs \"z\", yours \"mine\""))
        << scripted->lastMessage()->text.toStdString();
}
