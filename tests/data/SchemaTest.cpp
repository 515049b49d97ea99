#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QAbstractItemModelTester>
#include <QFile>

#include "DataFixture.h"
#include "data/DayCount.h"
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
