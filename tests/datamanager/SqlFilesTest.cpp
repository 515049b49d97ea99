/*
 * Tests the SQL-file guards, CSV export and import, SQL-script export and the all-or-nothing
 * running of scripts against the data manager's store. The guard tests call free functions on
 * plain text. The fixture tests fill tables through the inherited DataTest helpers, write files
 * into the data folder and read them back. They check the round trip either as raw bytes or as row
 * dumps that keep each value's type. Several tests set the default locale or the global state of
 * the store and restore it before they end.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "../data/DataFixture.h"
#include "data/DayCount.h"
#include "data/QueryTableModel.h"
#include "datamanager/CsvImport.h"
#include "datamanager/SqlFiles.h"
#include "util/TextFiles.h"

namespace {
// Adds two readers to DataTest: one gives a file's undecoded bytes, the other gives a table's rows
// in a form that exposes lost types and NULLs.
class SqlFilesTest : public DataTest {
protected:
    // Reads undecoded bytes so that byte-order marks and encodings can be checked. A file that
    // cannot be opened reads as an empty array.
    QByteArray bytes(const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    // Rows of a table as "a|b|c" texts of their stored values, in id order.
    QStringList rows(const QString& table) {
        QStringList result;
        TQuery q(dm->Store());
        // The table name is pasted into the SQL as it stands. Only the tests' own literal names
        // are passed. Ordering by id makes before-and-after lists comparable line by line.
        q.SetSQL("SELECT * FROM " + table + " ORDER BY id");
        for (q.Open(); !q.Eof(); q.Next()) {
            QStringList values;
            for (int c = 0; c < q.FieldCount(); ++c)
                values << (q.IsNull(c) ? QStringLiteral("NULL") : q.Value(c).toString() + "/" + q.Value(c).typeName());
            result << values.join('|');
        }
        q.Close();
        return result;
    }
};
}  // namespace

// The expectations pin two different rules. The action check also fires on words such as "deleted"
// or "updated_by" and inside quoted text. The select check needs "select" as a whole word in live
// SQL, so "selected" does not count.
TEST(SqlFileGuardsTest, OpeningRefusesActionWordsAndExecutingRefusesSelects) {
    EXPECT_TRUE(IsActionStatementText("select * from x where note='deleted'"));
    EXPECT_TRUE(IsActionStatementText("SELECT updated_by FROM t"));
    EXPECT_FALSE(IsActionStatementText("select * from employees"));
    EXPECT_TRUE(IsSelectStatementText("insert into t select * from u"));
    EXPECT_FALSE(IsSelectStatementText("UPDATE t SET a=1"));
    EXPECT_FALSE(IsSelectStatementText("DELETE FROM selected"));
    // Inside text constants, quoted names and comments the word does not count.
    EXPECT_FALSE(IsSelectStatementText("INSERT INTO t VALUES (\"please select one\", 'SELECT * FROM x')"));
    EXPECT_FALSE(IsSelectStatementText("UPDATE t SET [select me]=1 -- select \n/* select */"));
    // A select in any later statement of the text counts, not just in the first.
    EXPECT_TRUE(IsSelectStatementText("UPDATE t SET a='x';\nselect * from t"));
}

// A file runs as one transaction: statements that would end it, start another or leave the file
// are refused with their line before anything runs.
TEST(SqlFileGuardsTest, TransactionControlIsRefusedNamingItsLine) {
    // Each case pairs a file text with the start of the expected refusal. An empty refusal means
    // the text must pass.
    const struct {
        QString text;
        QString refusal;
    } cases[]{
        {"UPDATE t SET a=1;\r\nCOMMIT;\r\nUPDATE nowhere SET a=2;", "Line 2: COMMIT"},
        {"begin transaction;\nupdate t set a=1;\nend;", "Line 1: BEGIN"},
        {"UPDATE t SET a='x;\nCOMMIT';\n\n  rollback to s1;", "Line 4: ROLLBACK"},
        {"-- COMMIT\n/* BEGIN;\n*/ SAVEPOINT s1;", "Line 3: SAVEPOINT"},
        {"UPDATE t SET a=1;\nRELEASE s1;", "Line 2: RELEASE"},
        {"ATTACH DATABASE 'x.db' AS x;", "Line 1: ATTACH"},
        {"DETACH x", "Line 1: DETACH"},
        {"\n\nVACUUM;", "Line 3: VACUUM"},
        {"UPDATE t SET note='BEGIN; COMMIT;', [end]=1;", ""},
        {"CREATE TRIGGER tr AFTER INSERT ON t BEGIN\n UPDATE t SET a=1;\n END;\nINSERT INTO t VALUES (1);", ""},
        {"CREATE TRIGGER tr AFTER INSERT ON t BEGIN UPDATE t SET a=1; END;\nCOMMIT;", "Line 2: COMMIT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString refusal = TransactionControlRefusal(c.text);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(refusal, QString());
        } else {
            EXPECT_EQ(refusal, c.refusal +
                                   " cannot run from an SQL file. The file runs as one transaction, all or "
                                   "nothing; nothing was changed.");
        }
    }
}

// Line breaks stay inside the quotes, NULL is nothing between the commas and the empty text two
// quotes; texts a spreadsheet would run get an apostrophe in front.
TEST_F(SqlFilesTest, TheCsvExportQuotesEveryValueAndLosesNothing) {
    // The comma and doubled quotes in the name test CSV quoting, where each quote inside a value
    // is doubled.
    addEmployee("Ann, \"the boss\"");
    // With one employee present, this UPDATE sets a three-line comment with mixed breaks, a true
    // flag, a NULL and an empty password.
    exec("UPDATE employees SET comment='first\r\nsecond\nthird', checked_in=1, security_level=NULL, password=''");
    // A leading '=' is text a spreadsheet would run as a formula.
    addEmployee("=HYPERLINK(\"x\")");
    QueryTableModel model(dm->Store());
    model.SetTable("employees");
    const QString csv = DataSetToCSV(model);
    // Row 1 is checked field by field: the flag is written as True, NULL as nothing between
    // commas, the breaks stay inside the quotes and the empty password becomes two quotes. No
    // header line comes before it.
    EXPECT_TRUE(csv.startsWith("\"1\",\"Ann, \"\"the boss\"\"\",\"True\",,,,\"first\r\nsecond\nthird\",\"\",\r\n"))
        << csv.toStdString();
    // Row 2 gets the apostrophe before '=' and False for its unset flag, and ends with the CRLF
    // row terminator.
    EXPECT_TRUE(csv.endsWith("\"2\",\"'=HYPERLINK(\"\"x\"\")\",\"False\",,,,,,\r\n")) << csv.toStdString();
    // The password is the only empty text, so once its column is left out no '"",' before a line
    // end can remain.
    EXPECT_FALSE(DataSetToCSV(model, ColumnsLeftOutOfCSV("employees")).contains("\"\",\r\n"))
        << "the password column is left out";
    // The table name is matched regardless of letter case. A table with nothing to leave out gets
    // an empty list.
    EXPECT_EQ(ColumnsLeftOutOfCSV("Employees"), QStringList{"password"});
    EXPECT_EQ(ColumnsLeftOutOfCSV("users"), QStringList());

    ExportDataSetToCSV(dataFolder() + "e.csv", model);
    EXPECT_FALSE(bytes(dataFolder() + "e.csv").startsWith("\xEF\xBB\xBF")) << "no byte-order mark";
    exec("DELETE FROM employees");
    model.Refresh();
    ExportDataSetToCSV(dataFolder() + "empty.csv", model);
    // With no header line, an empty table leaves a zero-byte file.
    EXPECT_EQ(bytes(dataFolder() + "empty.csv"), QByteArray());
}

// The script runs back into an empty table and gives back exactly what the table held.
TEST_F(SqlFilesTest, TheSqlScriptRestoresTheTableIncludingNulls) {
    // An apostrophe and double quotes in a name test quoting inside SQL text literals.
    addEmployee("O'Neil \"Jr\"");
    addEmployee("Bea");
    // Row 1 mixes reals, an integer and a NULL; row 2 has a NULL in another column, so each column
    // has both kinds of value.
    exec(
        "UPDATE employees SET time_back=0.3958333333333333, date_back=46092, checked_in=NULL, "
        "security_level=2 WHERE id=1");
    exec("UPDATE employees SET comment='a, b', security_level=NULL, time_left=0.125 WHERE id=2");
    // A second table with a REAL column and NULLs in both data columns checks that the script is
    // not tied to the employees layout.
    exec("CREATE TABLE measures (id INTEGER PRIMARY KEY AUTOINCREMENT, size REAL, note TEXT)");
    exec("INSERT INTO measures (size, note) VALUES (2.5, NULL), (NULL, 'x')");
    // The German default locale writes 2.5 as "2,5". Any locale-formatted number would break or
    // change the script, and the row dump would show it.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const char* table : {"employees", "measures"}) {
        SCOPED_TRACE(table);
        QueryTableModel model(dm->Store());
        model.SetTable(table);
        const QString script = dataFolder() + table + ".sql";
        ExportDataSetToSQL(script, model, table);
        const QStringList before = rows(table);
        // The script is written as UTF-16 little-endian with its FF FE byte-order mark.
        EXPECT_TRUE(bytes(script).startsWith("\xFF\xFE"));
        const QStringList lines = ReadTextLines(script).lines;
        // The script holds exactly one INSERT line per row, with no header or transaction lines
        // around them.
        ASSERT_EQ(lines.size(), before.size());
        EXPECT_TRUE(lines[0].startsWith(QString("INSERT INTO ") + table + " VALUES (1,"));
        exec(QString("DELETE FROM ") + table);
        // The lines are rejoined with CRLF and run as one script into the emptied table. The dump
        // must match, type names included.
        ASSERT_TRUE(dm->ExecuteQuery(lines.join("\r\n")));
        EXPECT_EQ(rows(table), before);
    }
    QLocale::setDefault(QLocale::c());
}

// The third of four statements names a missing table, so the first two must be undone and the
// fourth never run.
TEST_F(SqlFilesTest, AScriptThatFailsInItsThirdStatementChangesNothingAndSaysWhich) {
    addEmployee("Ann");
    const QString script =
        "UPDATE employees SET comment='one';\r\nINSERT INTO users (login_name) VALUES ('x');\r\n"
        "UPDATE nowhere SET a=1;\r\nDELETE FROM employees;";
    EXPECT_FALSE(dm->ExecuteQuery(script));
    // Exactly one error is reported, naming the statement's position, its text and the database's
    // message.
    ASSERT_EQ(dm->LastErrors.size(), 1);
    EXPECT_EQ(dm->LastErrors[0].description, "Statement 3 (UPDATE nowhere SET a=1;): no such table: nowhere");
    // The comment stays NULL and the inserted user is gone, so both earlier statements were rolled
    // back.
    EXPECT_TRUE(value("SELECT comment FROM employees").isNull());
    EXPECT_EQ(value("SELECT COUNT(*) FROM users WHERE login_name='x'"), QVariant(qint64(0)));
    // Written as it is: the text constant keeps its letter case.
    ASSERT_TRUE(dm->ExecuteQuery("UPDATE employees SET comment='Mixed Case';"));
    EXPECT_EQ(value("SELECT comment FROM employees").toString(), "Mixed Case");
}

TEST_F(SqlFilesTest, AnExportedTableImportsBackWithItsValues) {
    addEmployee("Ann, \"the boss\"");
    addEmployee("Bob");
    exec("UPDATE employees SET comment='two\r\nlines', checked_in=1, date_back=46092, time_back=0.5 WHERE id=1");
    QueryTableModel model(dm->Store());
    model.SetTable("employees");
    ExportDataSetToCSV(dataFolder() + "e.csv", model);
    exec("DELETE FROM employees");
    // The import returns the row count. The rows come back under ids 3 and 4, not the exported 1
    // and 2.
    EXPECT_EQ(ImportCSVFileIntoTable(dm->Store(), dataFolder() + "e.csv", "employees"), 2);
    EXPECT_EQ(value("SELECT employee_name FROM employees WHERE id=3").toString(), "Ann, \"the boss\"");
    EXPECT_EQ(value("SELECT comment FROM employees WHERE id=3").toString(), "two\r\nlines");
    // The exported "True" comes back as the integer 1, and the real date and time keep their
    // values.
    EXPECT_EQ(value("SELECT checked_in FROM employees WHERE id=3"), QVariant(qint64(1)));
    EXPECT_DOUBLE_EQ(value("SELECT date_back FROM employees WHERE id=3").toDouble(), 46092);
    EXPECT_DOUBLE_EQ(value("SELECT time_back FROM employees WHERE id=3").toDouble(), 0.5);
    // Bob's empty field comes back as NULL, not as empty text.
    EXPECT_TRUE(value("SELECT security_level FROM employees WHERE id=4").isNull());
}

TEST_F(SqlFilesTest, AnImportIsAllOrNothingAndCanBeCancelled) {
    // This file has a column-name line, a row, a line of spaces, and a row whose flag is no
    // boolean. It is written as UTF-16LE and passed to the import with the extra argument true.
    WriteTextLines(dataFolder() + "in.csv",
                   {"\"id\",\"employee_name\",\"checked_in\"", "\"\",\"Ann\",\"1\"", "   ", "\"\",\"Bob\",\"maybe\""},
                   TextEncoding::Utf16LE);
    try {
        ImportCSVFileIntoTable(dm->Store(), dataFolder() + "in.csv", "employees", true);
        FAIL() << "line 4 holds no boolean";
    } catch (const AppError& error) {
        EXPECT_EQ(error.message(), "Line 4, column checked_in: 'maybe' is neither True nor False");
    }
    // Ann's valid row is not kept either.
    EXPECT_EQ(value("SELECT COUNT(*) FROM employees"), QVariant(qint64(0)));

    WriteTextLines(dataFolder() + "in.csv", {"\"\",\"Ann\"", "\"\",\"Bob\"", "\"\",\"Cleo\""}, TextEncoding::Utf8);
    // The progress callback sees a total of 3. On its first call it lets the import go on only if
    // some rows are done. On its second call ++asked reaches 2, so it returns false and the import
    // stops with -1.
    int asked = 0;
    EXPECT_EQ(ImportCSVFileIntoTable(dm->Store(), dataFolder() + "in.csv", "employees", false,
                                     [&](int done, int total) {
                                         EXPECT_EQ(total, 3);
                                         return ++asked < 2 && done > 0;
                                     }),
              -1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM employees"), QVariant(qint64(0))) << "a cancelled import keeps nothing";
    EXPECT_EQ(ImportCSVFileIntoTable(dm->Store(), dataFolder() + "in.csv", "employees"), 3);
    // A missing file imports 0 rows instead of raising an error.
    EXPECT_EQ(ImportCSVFileIntoTable(dm->Store(), dataFolder() + "missing.csv", "employees"), 0);
}
