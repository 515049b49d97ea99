#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QAbstractItemModelTester>
#include <QFile>

#include "DataFixture.h"
#include "data/DayCount.h"
#include "data/DemoData.h"
#include "data/Schema.h"
#include "data/TempHours.h"

TEST(SchemaTest, CreatesTheFiveTablesAtTheCurrentVersion) {
    QTemporaryDir folder;
    const QString path = folder.filePath("presenzo.mdb");
    CreateDatabaseFile(path);
    RawDb db(path);
    EXPECT_EQ(db.value("PRAGMA user_version").toInt(), CurrentSchemaVersion());
    EXPECT_EQ(db.value("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type='table' "
                       "AND name NOT LIKE 'sqlite_%' ORDER BY name)")
                  .toString(),
              "employees,messages,resources,time_audit,users");
    EXPECT_EQ(db.value("SELECT group_concat(name, ',') FROM pragma_table_info('messages')").toString(),
              "id,employee_to_id,employee_from_id,subject,message,time_sent,message_read");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name NOT LIKE 'sqlite_%'").toInt(),
              6);
    EXPECT_EQ(db.value("PRAGMA journal_mode").toString(), "delete");
    EXPECT_EQ(UpgradeSchema(db.handle()), CurrentSchemaVersion());
}

TEST(SchemaTest, NeverOverwritesAnExistingFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath("presenzo.mdb");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    EXPECT_THROW(CreateDatabaseFile(path), FileError);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "keep me");
}

TEST(SchemaTest, AFileOfAnotherMakerIsNotUpgraded) {
    QTemporaryDir folder;
    RawDb db(folder.filePath("other.mdb"), true);
    db.exec("CREATE TABLE users (id INTEGER PRIMARY KEY)");
    EXPECT_EQ(UpgradeSchema(db.handle()), 0);
    EXPECT_EQ(db.value("PRAGMA user_version").toInt(), 0);
}

using SchemaDefaultsTest = DataTest;

TEST_F(SchemaDefaultsTest, AMessageWithoutTimeAndFlagIsUnreadAndStampedNow) {
    exec("INSERT INTO messages (employee_to_id, employee_from_id, subject, message) VALUES (1, 2, 'Hi', 'Two\nlines')");
    const QDateTime sent = DaysToDateTime(value("SELECT time_sent FROM messages").toDouble());
    EXPECT_LE(qAbs(sent.secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(value("SELECT message_read FROM messages").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM messages WHERE message_read=0").toInt(), 1);
}

TEST(TempHoursTest, KeepsRowsInOrderWithNamesCutAndAwayFieldsEmpty) {
    TTempHours hours;
    QAbstractItemModelTester tester(&hours, QAbstractItemModelTester::FailureReportingMode::Fatal);
    hours.AppendWorked("Bartholomew Featherstonehaugh-Smythe", 2, 10, 40);
    hours.AppendWorked("Ann", 0, 1, 2);
    ASSERT_EQ(hours.rowCount(), 2);
    EXPECT_EQ(hours.columnCount(), 7);
    EXPECT_EQ(hours.data(hours.index(0, 0)).toString(), "Bartholomew Featherstoneh");
    EXPECT_EQ(hours.data(hours.index(0, 3)).toDouble(), 40.0);
    EXPECT_EQ(hours.data(hours.index(1, 0)).toString(), "Ann");
    EXPECT_FALSE(hours.data(hours.index(1, 4)).isValid());
    EXPECT_EQ(hours.headerData(6, Qt::Horizontal).toString(), "MonthHoursAway");
    hours.Clear();
    EXPECT_EQ(hours.rowCount(), 0);
}

// Whenever the demo is made (a weekday morning, late at night, a Sunday), its board looks like an
// office at work and agrees with its time audit.
TEST(DemoDataTest, MakesAPlausibleBoardConsistentWithItsTimeAuditAtAnyHour) {
    ScopedServices services;
    const QList<QDateTime> moments = {
        QDateTime(QDate(2026, 3, 11), QTime(10, 30)),  // Wednesday morning
        QDateTime(QDate(2026, 3, 11), QTime(22, 45)),  // Wednesday night
        QDateTime(QDate(2026, 3, 15), QTime(3, 10)),   // Sunday, small hours
        QDateTime(QDate(2026, 3, 14), QTime(14, 0)),   // Saturday afternoon
        QDateTime(QDate(2026, 3, 16), QTime(0, 5)),    // Monday, just after midnight
    };
    for (const QDateTime& moment : moments) {
        SCOPED_TRACE(moment.toString(Qt::ISODate).toStdString());
        QTemporaryDir folder;
        const QString path = folder.filePath("presenzo.mdb");
        CreateDemoDatabase(path, moment);
        RawDb db(path);
        const auto count = [&](const QString& sql) { return db.value(sql).toInt(); };
        EXPECT_EQ(db.value("PRAGMA integrity_check").toString(), "ok");
        EXPECT_EQ(count("SELECT COUNT(*) FROM employees WHERE employee_name NOT IN ('Administrator','Manager')"), 15);
        EXPECT_EQ(count("SELECT COUNT(*) FROM employees WHERE employee_name IN ('Administrator','Manager')"), 2);
        EXPECT_EQ(count("SELECT COUNT(*) FROM resources"), 4);
        EXPECT_GE(count("SELECT COUNT(*) FROM messages"), 3);

        // Ninety days of working days up to now, never in the future.
        const double now = DateTimeToDays(moment);
        const QString nowText = QString::number(now, 'f', 10);
        QDate first = moment.date().addDays(-89);
        while (first.dayOfWeek() > 5) first = first.addDays(1);
        EXPECT_GE(count("SELECT COUNT(*) FROM time_audit WHERE employee_id IS NOT NULL"), 15 * 55);
        EXPECT_EQ(int(db.value("SELECT MIN(time_in) FROM time_audit").toDouble()), int(DateToDays(first)));
        EXPECT_LE(db.value("SELECT MAX(time_in) FROM time_audit").toDouble(), now);
        EXPECT_EQ(count("SELECT COUNT(*) FROM time_audit WHERE time_out < time_in OR time_out > " + nowText), 0);

        // An office at work: people in and out; the absent have return slots, return dates,
        // comments and times of leaving; resources are booked; someone has unread messages.
        const QString staff = " FROM employees WHERE employee_name NOT IN ('Administrator','Manager')";
        EXPECT_GE(count("SELECT COUNT(*)" + staff + " AND checked_in=1"), 6);
        EXPECT_GE(count("SELECT COUNT(*)" + staff + " AND checked_in=0"), 5);
        EXPECT_GE(count("SELECT COUNT(*)" + staff + " AND checked_in=0 AND time_back > 0"), 3);
        EXPECT_GE(count("SELECT COUNT(*)" + staff + " AND checked_in=0 AND date_back > " +
                        QString::number(DateToDays(moment.date()))),
                  2);
        EXPECT_GE(count("SELECT COUNT(*)" + staff + " AND checked_in=0 AND comment <> ''"), 5);
        EXPECT_GE(count("SELECT COUNT(*)" + staff + " AND checked_in=0 AND time_left > 0"), 3);
        EXPECT_EQ(count("SELECT COUNT(*)" + staff + " AND checked_in=1 AND (comment <> '' OR time_back > 0)"), 0);
        EXPECT_GE(count("SELECT COUNT(*) FROM resources WHERE checked_in=0 AND comment <> '' AND time_back > 0"), 1);
        EXPECT_GE(count("SELECT COUNT(*) FROM resources WHERE checked_in=1"), 1);
        EXPECT_GE(count("SELECT COUNT(DISTINCT employee_to_id) FROM messages WHERE message_read=0"), 1);

        // The board agrees with the audit: exactly those who are in have an open interval.
        EXPECT_EQ(count("SELECT COUNT(*) FROM employees e WHERE checked_in=1 AND (SELECT COUNT(*) FROM time_audit t "
                        "WHERE t.employee_id=e.id AND t.time_out IS NULL) <> 1"),
                  0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM employees e WHERE checked_in=0 AND EXISTS (SELECT 1 FROM time_audit t "
                        "WHERE t.employee_id=e.id AND t.time_out IS NULL)"),
                  0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM resources r WHERE checked_in=1 AND (SELECT COUNT(*) FROM time_audit t "
                        "WHERE t.resource_id=r.id AND t.time_out IS NULL) <> 1"),
                  0);
    }
}
