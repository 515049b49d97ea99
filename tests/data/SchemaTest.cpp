/*
 * Tests that a new database file is made at the current schema version, that UpgradeSchema lifts
 * only files that carry a version, and that an upgrade gives the same schema as a new file,
 * followed by checks of message defaults, the TTempHours model and the demo database. Each test
 * makes its files in a QTemporaryDir of its own and reads them back through RawDb, so no state
 * passes between tests. SchemaListing turns a file's schema into sorted text so that an upgraded
 * file and a new one can be compared. MakeVersion1File builds the older file that the upgrade
 * tests start from.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QAbstractItemModelTester>
#include <QFile>

#include "DataFixture.h"
#include "data/DayCount.h"
#include "data/DemoData.h"
#include "data/Schema.h"
#include "data/TempHours.h"

// Index names beginning with sqlite_ belong to SQLite's automatic indexes, so they are left out of
// the count of seven. The journal mode "delete" shows the file uses a rollback journal, not WAL.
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
              7);
    EXPECT_EQ(db.value("PRAGMA journal_mode").toString(), "delete");
    // On a file already at the current version, UpgradeSchema returns that version; a later test
    // shows the schema is left unchanged.
    EXPECT_EQ(UpgradeSchema(db.handle()), CurrentSchemaVersion());
}

// CreateDatabaseFile must throw FileError instead of replacing an existing file; reading "keep me"
// back afterwards proves the bytes were not touched.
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

// A users table alone is not enough: with user_version 0 the upgrade returns 0 and does not stamp
// a version on the file.
TEST(SchemaTest, AFileOfAnotherMakerIsNotUpgraded) {
    QTemporaryDir folder;
    RawDb db(folder.filePath("other.mdb"), true);
    db.exec("CREATE TABLE users (id INTEGER PRIMARY KEY)");
    EXPECT_EQ(UpgradeSchema(db.handle()), 0);
    EXPECT_EQ(db.value("PRAGMA user_version").toInt(), 0);
}

namespace {
// The tables, columns and indexes of a file, as text to compare.
QString SchemaListing(RawDb& db) {
    // Each column becomes "table.column type" and each index with SQL becomes "index name sql".
    // ORDER BY 1 sorts the union, so two files with the same schema give the same text even if
    // their tables were created in a different order.
    return db
        .value("SELECT group_concat(line, '\n') FROM (SELECT m.name || '.' || c.name || ' ' || c.type AS line FROM "
               "sqlite_master m JOIN pragma_table_info(m.name) c WHERE m.type='table' AND m.name NOT LIKE 'sqlite_%' "
               "UNION ALL SELECT 'index ' || name || ' ' || sql FROM sqlite_master WHERE type='index' AND sql "
               "IS NOT NULL ORDER BY 1)")
        .toString();
}

// A file as the program made it before intervals recorded their corrections.
void MakeVersion1File(const QString& path) {
    RawDb db(path, true);
    db.exec("BEGIN");
    // The script holds several statements, so it runs through sqlite3_exec in one transaction. The
    // test below requires the result to read as version 1.
    ASSERT_EQ(sqlite3_exec(db.handle(), CreationScript().toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    db.exec("COMMIT");
    db.exec("INSERT INTO employees (employee_name, checked_in) VALUES ('Alice', 1)");
    // A closed interval and an open one with no time_out. Both must keep their values through the
    // upgrade.
    db.exec("INSERT INTO time_audit (employee_id, login_id, time_in, time_out) VALUES (1, 1, 46000.375, 46000.7)");
    db.exec("INSERT INTO time_audit (employee_id, login_id, time_in) VALUES (1, 1, 46001.375)");
}
}  // namespace

TEST(SchemaUpgradeTest, AVersion1FileGainsTheCorrectionColumnsAndKeepsItsIntervals) {
    QTemporaryDir folder;
    const QString old = folder.filePath("old.mdb");
    MakeVersion1File(old);
    RawDb db(old);
    ASSERT_EQ(db.value("PRAGMA user_version").toInt(), 1);
    // The upgrade reports and stores version 2.
    EXPECT_EQ(UpgradeSchema(db.handle()), 2);
    EXPECT_EQ(db.value("PRAGMA user_version").toInt(), 2);

    const QString fresh = folder.filePath("fresh.mdb");
    CreateDatabaseFile(fresh);
    RawDb made(fresh);
    // Upgrade and creation must agree column by column and index by index, or later code would
    // meet two different schemas.
    EXPECT_EQ(SchemaListing(db), SchemaListing(made)) << "an upgraded file is the same as a new one";
    // The three correction columns come after the existing ones, so the older columns keep their
    // positions.
    EXPECT_EQ(db.value("SELECT group_concat(name, ',') FROM pragma_table_info('time_audit')").toString(),
              "id,employee_id,resource_id,login_id,time_in,time_out,corrected_by,corrected_at,corrected_how");
    const QVariantList kept =
        db.row("SELECT time_in, time_out, corrected_by, corrected_at, corrected_how FROM time_audit WHERE id=1");
    ASSERT_EQ(kept.size(), 5);
    EXPECT_EQ(kept[0].toDouble(), 46000.375);
    EXPECT_EQ(kept[1].toDouble(), 46000.7);
    // Columns 2 to 4 are the corrected_* columns; old rows get NULL in them.
    for (int column = 2; column < 5; ++column) EXPECT_TRUE(kept[column].isNull()) << column;
    // The open interval is still open after the upgrade.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM time_audit WHERE time_out IS NULL").toInt(), 1);
    EXPECT_EQ(db.value("PRAGMA integrity_check").toString(), "ok");
}

// A row already using the correction columns shows that an upgrade at the current version neither
// alters the schema nor touches the data.
TEST(SchemaUpgradeTest, AFileOfTheCurrentVersionIsLeftAsItIs) {
    QTemporaryDir folder;
    const QString path = folder.filePath("presenzo.mdb");
    CreateDatabaseFile(path);
    RawDb db(path);
    db.exec("INSERT INTO time_audit (employee_id, time_in, time_out, corrected_by, corrected_at, corrected_how) "
            "VALUES (1, 46000.375, 46000.7, 3, 46001.3, 'typed')");
    const QString before = SchemaListing(db);
    EXPECT_EQ(UpgradeSchema(db.handle()), CurrentSchemaVersion());
    EXPECT_EQ(SchemaListing(db), before);
    EXPECT_EQ(db.value("SELECT corrected_how FROM time_audit").toString(), "typed");
}

// Two workstations of the new version open an old file at once: the step runs once.
TEST(SchemaUpgradeTest, TwoConnectionsUpgradingTogetherRunTheStepOnce) {
    QTemporaryDir folder;
    const QString path = folder.filePath("presenzo.mdb");
    MakeVersion1File(path);
    RawDb first(path), second(path);
    // The calls run one after the other on two connections. The second finds version 2 already
    // written and must not add the column again, so corrected_how appears exactly once.
    EXPECT_EQ(UpgradeSchema(first.handle()), 2);
    EXPECT_EQ(UpgradeSchema(second.handle()), 2);
    EXPECT_EQ(second.value("SELECT COUNT(*) FROM pragma_table_info('time_audit') WHERE name='corrected_how'").toInt(), 1);
}

using SchemaDefaultsTest = DataTest;

// time_sent and message_read are left out of the insert, so the table's defaults must supply a
// time within five seconds of now and an unread flag of 0.
TEST_F(SchemaDefaultsTest, AMessageWithoutTimeAndFlagIsUnreadAndStampedNow) {
    exec("INSERT INTO messages (employee_to_id, employee_from_id, subject, message) VALUES (1, 2, 'Hi', 'Two\nlines')");
    const QDateTime sent = DaysToDateTime(value("SELECT time_sent FROM messages").toDouble());
    EXPECT_LE(qAbs(sent.secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(value("SELECT message_read FROM messages").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM messages WHERE message_read=0").toInt(), 1);
}

TEST(TempHoursTest, KeepsRowsInOrderWithNamesCutAndAwayFieldsEmpty) {
    TTempHours hours;
    // In Fatal mode any break of the item-model contract during the appends or Clear ends the
    // test.
    QAbstractItemModelTester tester(&hours, QAbstractItemModelTester::FailureReportingMode::Fatal);
    hours.AppendWorked("Bartholomew Featherstonehaugh-Smythe", 2, 10, 40);
    hours.AppendWorked("Ann", 0, 1, 2);
    ASSERT_EQ(hours.rowCount(), 2);
    EXPECT_EQ(hours.columnCount(), 7);
    // The long name is cut to 25 characters: "Bartholomew " is 12 and "Featherstoneh" is 13.
    EXPECT_EQ(hours.data(hours.index(0, 0)).toString(), "Bartholomew Featherstoneh");
    EXPECT_EQ(hours.data(hours.index(0, 3)).toDouble(), 40.0);
    EXPECT_EQ(hours.data(hours.index(1, 0)).toString(), "Ann");
    // An away column of a worked row holds an invalid QVariant, not zero.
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
    // Each moment gets a fresh folder, so the demo data of one moment cannot carry over to the
    // next.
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
        // Ten decimals keep the SQL comparison against the stored day counts from losing
        // precision.
        const QString nowText = QString::number(now, 'f', 10);
        // The start is 89 days back, moved forward past Saturday or Sunday (dayOfWeek 6 or 7). For
        // the Wednesday moments, 89 days back is a Friday, so it stays.
        QDate first = moment.date().addDays(-89);
        while (first.dayOfWeek() > 5) first = first.addDays(1);
        // A lower bound only: at least 55 intervals for each of the 15 staff.
        EXPECT_GE(count("SELECT COUNT(*) FROM time_audit WHERE employee_id IS NOT NULL"), 15 * 55);
        // int() drops the fraction of the day, so only the day of the earliest time_in is
        // compared.
        EXPECT_EQ(int(db.value("SELECT MIN(time_in) FROM time_audit").toDouble()), int(DateToDays(first)));
        EXPECT_LE(db.value("SELECT MAX(time_in) FROM time_audit").toDouble(), now);
        // No interval ends before it starts or after the moment of making.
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
        // Anyone in must have no away comment and no return slot.
        EXPECT_EQ(count("SELECT COUNT(*)" + staff + " AND checked_in=1 AND (comment <> '' OR time_back > 0)"), 0);
        EXPECT_GE(count("SELECT COUNT(*) FROM resources WHERE checked_in=0 AND comment <> '' AND time_back > 0"), 1);
        EXPECT_GE(count("SELECT COUNT(*) FROM resources WHERE checked_in=1"), 1);
        EXPECT_GE(count("SELECT COUNT(DISTINCT employee_to_id) FROM messages WHERE message_read=0"), 1);

        // The board agrees with the audit: exactly those who are in have an open interval.
        EXPECT_EQ(count("SELECT COUNT(*) FROM employees e WHERE checked_in=1 AND (SELECT COUNT(*) FROM time_audit t "
                        "WHERE t.employee_id=e.id AND t.time_out IS NULL) <> 1"),
                  0);
        // Together with the check before it, this makes the open intervals match exactly the
        // employees shown in.
        EXPECT_EQ(count("SELECT COUNT(*) FROM employees e WHERE checked_in=0 AND EXISTS (SELECT 1 FROM time_audit t "
                        "WHERE t.employee_id=e.id AND t.time_out IS NULL)"),
                  0);
        // Resources follow the same rule through resource_id.
        EXPECT_EQ(count("SELECT COUNT(*) FROM resources r WHERE checked_in=1 AND (SELECT COUNT(*) FROM time_audit t "
                        "WHERE t.resource_id=r.id AND t.time_out IS NULL) <> 1"),
                  0);
    }
}
