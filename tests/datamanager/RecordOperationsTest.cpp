/*
 * Tests the pieces below the window: the sort text a title click yields, the fixed list of data
 * manager tables, the clipboard line format for records, pasting that text into a table, and the
 * replace-all statements. PasteTest runs on the fixture's database without a window, driving a
 * QueryTableModel and the record functions directly.
 */
#include <gtest/gtest.h>

#include "../data/DataFixture.h"
#include "data/QueryTableModel.h"
#include "datamanager/DataManagerTables.h"
#include "datamanager/RecordOperations.h"
#include "util/CsvFields.h"

TEST(DataManagerTablesTest, TheSortTextFlipsOnlyForTheSameColumn) {
    struct Case {
        const char* current;
        const char* column;
        const char* expected;
    };
    const Case cases[] = {
        {"", "employee_name", "employee_name ASC"},
        {"employee_name ASC", "employee_name", "employee_name DESC"},
        {"employee_name DESC", "employee_name", "employee_name ASC"},
        {"comment ASC", "employee_name", "employee_name ASC"},
        // A column whose name begins another's: the first click on it already sorts descending.
        {"employee_id ASC", "employee", "employee DESC"},
        {"employee_id DESC", "employee", "employee ASC"},
    };
    for (const Case& c : cases) EXPECT_EQ(NextSortText(c.current, c.column), c.expected) << c.current;
}

TEST(DataManagerTablesTest, FiveEntriesWithTheirCheckBoxesAndLookups) {
    const QList<TTableEntry>& entries = DataManagerTables();
    ASSERT_EQ(entries.size(), 5);
    QStringList captions;
    for (const TTableEntry& entry : entries) captions << entry.caption;
    EXPECT_EQ(captions, (QStringList{"Employees", "Messages", "Resources", "Time Audit", "Users"}));
    EXPECT_EQ(entries[1].checkBoxColumn, "message_read");
    ASSERT_EQ(entries[3].lookups.size(), 3);
    EXPECT_EQ(entries[3].lookups[2].column, "login_id");
    EXPECT_EQ(entries[3].lookups[2].listTable, "users");
    EXPECT_EQ(entries[2].lookups[0].column, "manager_id");
    // Captions are looked up by entry index; -1 and 5, outside the five entries, both give
    // "Query".
    EXPECT_EQ(CurrentTableCaption(3), "Time Audit");
    EXPECT_EQ(CurrentTableCaption(-1), "Query");
    EXPECT_EQ(CurrentTableCaption(5), "Query");
}

// Values with commas, quotes and line breaks survive the clipboard; the unescaped form of older
// copies is read too.
TEST(RecordClipboardTest, EveryValueSurvivesALineOfTheClipboard) {
    const QList<QStringList> records{
        {"1", "plain", ""},
        {"2", "a, b", "say \"hi\""},
        {"3", "two\r\nlines", "\"quoted\", then more"},
        {"4", "\"", "trailing \""},
    };
    QString text;
    // Every line ends in CRLF, and the CRLF inside "two\r\nlines" must not split that record.
    for (const QStringList& record : records) text += RecordLine(record) + "\r\n";
    const QStringList lines = SplitRecordLines(text);
    // At least one line per record; only the first four are compared.
    ASSERT_GE(lines.size(), records.size());
    for (int r = 0; r < records.size(); ++r) EXPECT_EQ(RecordFields(lines[r]), records[r]) << r;

    // Written without escaping: a line per record, each field read as ExtractCSVField reads it.
    const QStringList old = SplitRecordLines("\"5\",\"x\"\r\n\"6\",\"y\"\n\"7\",\"it\"s\", \"a \"b\" c\"");
    ASSERT_EQ(old.size(), 3);
    EXPECT_EQ(RecordFields(old[1]), (QStringList{"6", "y"}));
    // The third field of such a line is read the same way ExtractCSVField reads it.
    EXPECT_EQ(RecordFields(old[2]).value(2), ExtractCSVField(old[2], u',', 2));
    // A quoted empty field and an unquoted one both read as an empty string.
    EXPECT_EQ(RecordFields("1,,\"\""), (QStringList{"1", "", ""}));
}

class PasteTest : public DataTest {};

TEST_F(PasteTest, APasteIsAllOrNothingAndNamesTheLineThatFailed) {
    addEmployee("Ann");
    QueryTableModel model(dm->Store());
    model.SetTable("employees");
    exec(
        "CREATE TRIGGER no_bad BEFORE INSERT ON employees WHEN new.employee_name='Bad' "
        "BEGIN SELECT RAISE(ABORT, 'bad name'); END");
    const QString text = RecordLine({"99", "Bob", "1"}) + "\r\n\r\n" + RecordLine({"99", "Cleo, Jr.", ""}) + "\r\n" +
                         RecordLine({"99", "Bad", "0"}) + "\r\n";
    try {
        PasteRecords(dm->Store(), model, text);
        // Reached only if PasteRecords returns without throwing.
        FAIL() << "the third record must fail";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.message().startsWith("Line 4 of the clipboard was not pasted: bad name"))
            << error.message().toStdString();
        EXPECT_TRUE(error.message().contains("\"Bad\"")) << error.message().toStdString();
    }
    // The failure undoes the two records before it, and the model is not left with partial rows.
    EXPECT_EQ(value("SELECT COUNT(*) FROM employees"), QVariant(qint64(1)));
    EXPECT_EQ(model.rowCount(), 1);

    exec("DROP TRIGGER no_bad");
    // Returns the number of records inserted; the blank line adds none.
    EXPECT_EQ(PasteRecords(dm->Store(), model, text), 3);
    EXPECT_EQ(model.rowCount(), 4);
    // The id 99 in each line is not written; ids come from the table.
    EXPECT_EQ(value("SELECT COUNT(*) FROM employees WHERE id=99"), QVariant(qint64(0))) << "ids are generated";
    EXPECT_EQ(value("SELECT checked_in FROM employees WHERE employee_name='Bob'"), QVariant(qint64(1)));
    // An empty third field stores NULL, while "1" stores 1.
    EXPECT_TRUE(value("SELECT checked_in FROM employees WHERE employee_name='Cleo, Jr.'").isNull());
}

TEST_F(PasteTest, ReplaceAllBindsItsTextsAndQuotesTheNames) {
    // Table and column names with spaces, so the statements must bracket them.
    exec("CREATE TABLE [odd table] (id INTEGER PRIMARY KEY AUTOINCREMENT, [my col] TEXT, other TEXT)");
    exec("INSERT INTO [odd table] ([my col], other) VALUES ('it''s Desk 1', 'Desk'), ('none', 'Desk'), (NULL, 'x')");
    // "it's desk" matches "it's Desk 1" only when case is ignored; the NULL row never matches.
    EXPECT_EQ(CountReplaceRows(dm->Store(), "odd table", "my col", "it's desk", Qt::CaseInsensitive), 1);
    EXPECT_EQ(CountReplaceRows(dm->Store(), "odd table", "my col", "it's desk", Qt::CaseSensitive), 0);
    // Only the matched text is replaced, leaving " 1"; the apostrophes in both texts are stored as
    // given.
    EXPECT_EQ(ReplaceAll(*dm, "odd table", "my col", "it's Desk", "Room's", Qt::CaseSensitive), 1);
    EXPECT_EQ(dm->RowsAffected, 1);
    EXPECT_EQ(value("SELECT [my col] FROM [odd table] WHERE id=1").toString(), "Room's 1");
    EXPECT_EQ(value("SELECT other FROM [odd table] WHERE id=1").toString(), "Desk") << "other columns untouched";
    EXPECT_EQ(ReplaceAll(*dm, "odd table", "my col", "absent", "x", Qt::CaseInsensitive), 0);
    // A column that does not exist fails in the database, while an empty search text is refused
    // before any statement runs.
    EXPECT_THROW(ReplaceAll(*dm, "odd table", "no column", "a", "b", Qt::CaseInsensitive), DatabaseError);
    EXPECT_THROW(ReplaceAll(*dm, "odd table", "my col", "", "b", Qt::CaseInsensitive), AppError);
}
