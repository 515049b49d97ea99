/*
 * Checks the time audit rules through the data manager's model. The test opens the time_audit
 * entry (3) over intervals at fixed hours of one day, then edits times through setData, the record
 * page and a pending insert. After each edit it compares the value returned, the stored value and
 * the warning shown.
 */
#include <gtest/gtest.h>

#include <QTabWidget>

#include "DataManagerWindowFixture.h"
#include "data/DayCount.h"
#include "data/FieldText.h"
#include "widgets/DataStringGrid.h"

// The data manager keeps the time audit sound: an interval may not end before it starts, nor overlap
// another interval of the same person or resource; the refusal names the other interval.
namespace {

class IntervalEditsTest : public DataManagerWindowFixture {
protected:
    void SetUp() override {
        DataManagerWindowFixture::SetUp();
        // Fixes the clock at 18:00 on the same day as the intervals, so the test does not depend
        // on when it runs.
        services.clock().now = QDateTime(QDate(2026, 3, 11), QTime(18, 0));
    }
    static QDateTime at(int hour, int minute = 0) { return QDateTime(QDate(2026, 3, 11), QTime(hour, minute)); }
    // Turns a time into the same DateTime text the model shows, so setData gets what a user would
    // type.
    static QString text(const QDateTime& when) { return FieldText(DateTimeToDays(when), ColumnKind::DateTime); }
    // Maps an id to its current row, which need not match insertion order.
    int rowOf(qint64 id) { return data().RowOfKey(QVariant(id)); }
    double stored(qint64 id, const char* column) {
        return value(QString("SELECT %1 FROM time_audit WHERE id=%2").arg(column).arg(id)).toDouble();
    }
    qint64 lastInterval() { return value("SELECT max(id) FROM time_audit").toLongLong(); }
    bool edit(qint64 id, const char* column, const QDateTime& when) {
        scripted->shown.clear();
        // Clears earlier messages, so shown() holds only this edit's messages; returns whether
        // setData accepted the value.
        return data().setData(data().index(rowOf(id), col(column)), text(when));
    }
    QString shown() { return scripted->messages().join('\n'); }
};

}  // namespace

TEST_F(IntervalEditsTest, AnIntervalThatEndsBeforeItStartsOrOverlapsAnotherIsRefusedNamingIt) {
    const qint64 ann = addEmployee("Ann"), bob = addEmployee("Bob");
    const qint64 desk = addResource("Desk");
    // Ann: 9–12, 13–15 and one still open from 16. Bob: 10–11. The Desk resource: 9–17, inserted
    // directly.
    addInterval(ann, at(9), at(12));
    const qint64 morning = lastInterval();
    addInterval(ann, at(13), at(15));
    const qint64 afternoon = lastInterval();
    addInterval(bob, at(10), at(11));
    const qint64 bobs = lastInterval();
    addInterval(ann, at(16), QDateTime());
    const qint64 openOne = lastInterval();
    exec(QString("INSERT INTO time_audit (resource_id, time_in, time_out) VALUES (%1, %2, %3)")
             .arg(desk)
             .arg(DateTimeToDays(at(9)))
             .arg(DateTimeToDays(at(17))));
    open(3);
    ASSERT_EQ(data().TableName(), "time_audit");

    // An end of 8:00 before the start of 9:00 is refused, and the stored end stays 12:00.
    EXPECT_FALSE(edit(morning, "time_out", at(8)));
    EXPECT_EQ(shown(), "Warning|The interval ends before it starts.");
    EXPECT_DOUBLE_EQ(stored(morning, "time_out"), DateTimeToDays(at(12)));

    // An end of 14:00 runs into Ann's 13–15 interval; the warning names that interval's id and
    // times.
    EXPECT_FALSE(edit(morning, "time_out", at(14)));
    EXPECT_EQ(shown(), QString("Warning|The interval overlaps interval %1 of the same employee: %2 – %3.")
                           .arg(afternoon)
                           .arg(text(at(13)), text(at(15))));
    EXPECT_DOUBLE_EQ(stored(morning, "time_out"), DateTimeToDays(at(12)));

    EXPECT_TRUE(edit(morning, "time_out", at(13))) << "intervals that only touch do not overlap";
    EXPECT_EQ(shown(), "");
    EXPECT_DOUBLE_EQ(stored(morning, "time_out"), DateTimeToDays(at(13)));
    // Bob's 10–14 crosses Ann's intervals but is still accepted.
    EXPECT_TRUE(edit(bobs, "time_out", at(14))) << "another person's intervals do not count";

    // Ending at 16:30 runs into the open interval starting at 16:00, which the warning shows as
    // still open.
    EXPECT_FALSE(edit(afternoon, "time_out", at(16, 30)));
    EXPECT_EQ(shown(), QString("Warning|The interval overlaps interval %1 of the same employee: %2 – still open.")
                           .arg(openOne)
                           .arg(text(at(16))));

    // The record page and a new record are held to the same rule; a resource's intervals are its own.
    grid().setCurrentIndex(data().index(rowOf(afternoon), col("time_in")));
    window->pcDataView->setCurrentIndex(2);
    TDataStringGridModel& record = window->sgRecord->Grid();
    ASSERT_EQ(record.Cells(1, col("id")), QString::number(afternoon));
    // Row col("time_in") of the record page holds that field. 15:30 lies after the stored end of
    // 15:00.
    record.setData(record.index(col("time_in"), 1), text(at(15, 30)));
    scripted->shown.clear();
    trigger("nbPost");
    EXPECT_EQ(shown(), "Warning|The interval ends before it starts.");
    EXPECT_DOUBLE_EQ(stored(afternoon, "time_in"), DateTimeToDays(at(13)));

    const qint64 before = lastInterval();
    const int row = data().BeginInsert();
    ASSERT_TRUE(data().setData(data().index(row, col("resource_id")), QString::number(desk)));
    ASSERT_TRUE(data().setData(data().index(row, col("time_in")), text(at(16))));
    ASSERT_TRUE(data().setData(data().index(row, col("time_out")), text(at(18))));
    // A new 16–18 interval for Desk overlaps its 9–17 one, so PostInsert throws and nothing is
    // stored.
    EXPECT_THROW(data().PostInsert(), AppError);
    EXPECT_EQ(lastInterval(), before);
    // Starting at 17:00 only touches the 9–17 interval, so the insert is accepted. Ann's open
    // interval from 16 does not count for a row that names only a resource.
    ASSERT_TRUE(data().setData(data().index(row, col("time_in")), text(at(17))));
    data().PostInsert();
    EXPECT_EQ(lastInterval(), before + 1);
}
