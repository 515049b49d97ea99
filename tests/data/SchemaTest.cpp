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

TEST(DemoDataTest, MakesAPlausibleBoardConsistentWithItsTimeAudit) {
    ScopedServices services;
    QTemporaryDir folder;
    const QString path = folder.filePath("presenzo.mdb");
    const QDateTime wednesdayMorning(QDate(2026, 3, 11), QTime(10, 30));
    CreateDemoDatabase(path, wednesdayMorning);
    RawDb db(path);
    EXPECT_EQ(db.value("PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM employees WHERE employee_name NOT IN ('Administrator','Manager')").toInt(),
              15);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM employees WHERE employee_name IN ('Administrator','Manager')").toInt(), 2);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM resources").toInt(), 4);
    EXPECT_GE(db.value("SELECT COUNT(*) FROM messages").toInt(), 3);
    // Ninety days of working days, ending this morning, never in the future.
    const double now = DateTimeToDays(wednesdayMorning);
    EXPECT_GE(db.value("SELECT COUNT(*) FROM time_audit WHERE employee_id IS NOT NULL").toInt(), 15 * 55);
    EXPECT_NEAR(db.value("SELECT MIN(time_in) FROM time_audit").toDouble(), now - 89, 1.0);
    EXPECT_LE(db.value("SELECT MAX(time_in) FROM time_audit").toDouble(), now);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM time_audit WHERE time_out < time_in OR time_out > " + QString::number(now))
                  .toInt(),
              0);
    // The board agrees with the audit: exactly the people who are in have an open interval.
    EXPECT_GT(db.value("SELECT COUNT(*) FROM employees WHERE checked_in=1").toInt(), 5);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM employees e WHERE checked_in=1 AND (SELECT COUNT(*) FROM time_audit t "
                       "WHERE t.employee_id=e.id AND t.time_out IS NULL) <> 1")
                  .toInt(),
              0);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM employees e WHERE checked_in=0 AND EXISTS (SELECT 1 FROM time_audit t "
                       "WHERE t.employee_id=e.id AND t.time_out IS NULL)")
                  .toInt(),
              0);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM resources r WHERE checked_in=1 AND (SELECT COUNT(*) FROM time_audit t "
                       "WHERE t.resource_id=r.id AND t.time_out IS NULL) <> 1")
                  .toInt(),
              0);
}
