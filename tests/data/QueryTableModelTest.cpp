/*
 * Tests QueryTableModel over the DataTest fixture's store. The areas covered are block-wise
 * fetching, sorted blocks that continue after the last row read, column kinds and their display,
 * edits written back by id, conflicts with changes from another connection, inserts, deletes and
 * free statements. Each test gets a fresh model in SetUp. modelKeys reads the model to its end and
 * lists the row keys, and storedKeys runs the expected order straight through TQuery, so the two
 * lists can be compared row for row.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include "DataFixture.h"
#include "data/DayCount.h"
#include "data/QueryTableModel.h"

namespace {

class QueryTableModelTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        model = std::make_unique<QueryTableModel>(dm->Store());
    }
    // The model is built over dm->Store(), so it is destroyed before the fixture's own teardown.
    void TearDown() override {
        model.reset();
        DataTest::TearDown();
    }

    // Rows 1..count of time_audit, employee_id cycling through a few values with NULLs among them.
    void fillTimeAudit(int count) {
        // A recursive CTE generates rows 1..count. For example, i=14 gets a NULL employee
        // (14%7=0), i=15 gets employee 0 and a NULL time_out (15%3=0), and i=10 gets time_out
        // 46010.5. The result is many equal values and NULLs in sortable columns.
        exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                            "INSERT INTO time_audit (employee_id, login_id, time_in, time_out) "
                            "SELECT CASE WHEN i%7=0 THEN NULL ELSE i%5 END, 1, 46000 + i/97.0, "
                            "CASE WHEN i%3=0 THEN NULL ELSE 46000.5 + (i%11) END FROM n")
                 .arg(count));
    }

    QList<qint64> modelKeys() {
        // 1<<30 is far more rows than any test inserts, so this reads the model to its end.
        model->FetchUntil(1 << 30);
        QList<qint64> keys;
        for (int r = 0; r < model->rowCount(); ++r) keys.append(model->RowKey(r).toLongLong());
        return keys;
    }

    QList<qint64> storedKeys(const QString& sql) {
        QList<qint64> keys;
        TQuery q(dm->Store());
        q.SetSQL(sql);
        for (q.Open(); !q.Eof(); q.Next()) keys.append(q.AsInteger(0));
        q.Close();
        return keys;
    }

    int col(const char* name) const { return model->ColumnIndex(name); }

    std::unique_ptr<QueryTableModel> model;
};

}  // namespace

TEST_F(QueryTableModelTest, PassesTheModelTesterWhileFetchingSortingAndEditing) {
    fillTimeAudit(300);
    addEmployee("Ann");
    exec("UPDATE employees SET checked_in=NULL");
    model->SetBlockSize(50);
    // In Fatal mode the tester stops the test at the first breach of the item-model contract,
    // across every reset, fetch, edit, delete and insert below.
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The tester would fetch inside its own reset handler, where it cannot follow the new rows;
    // this test fetches itself.
    tester.setUseFetchMore(false);
    model->SetTable("time_audit");
    model->fetchMore();
    model->SetSort(col("employee_id"), Qt::DescendingOrder);
    model->fetchMore();
    ASSERT_TRUE(model->setData(model->index(3, col("login_id")), "7"));
    // Index 2 appears twice but is deleted once, which gives three deleted rows.
    EXPECT_EQ(model->DeleteRows({0, 2, 2, 5}), 3);
    model->InsertRow({{col("employee_id"), qint64(99)}});
    model->Refresh();
    model->SetTable("employees");
    // checked_in was set to NULL above, so the tick box starts out neither checked nor unchecked.
    ASSERT_TRUE(model->setData(model->index(0, col("checked_in")), Qt::Checked, Qt::CheckStateRole));
    model->SetQuery("SELECT id, employee_name || '!' AS shout FROM employees");
    model->Clear();
}

TEST_F(QueryTableModelTest, OpeningAHundredThousandRowsReadsOneBlock) {
    fillTimeAudit(100000);
    model->SetTable("time_audit");
    // Opening a table reads only its first block, however many rows the table holds.
    EXPECT_EQ(model->BlocksRead(), 1);
    EXPECT_EQ(model->rowCount(), QueryTableModel::DefaultBlockSize);
    EXPECT_TRUE(model->canFetchMore());

    QTableView view;
    view.resize(600, 400);
    view.setModel(model.get());
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(model->BlocksRead(), 1) << "a first screen fits in the first block";

    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_GT(model->BlocksRead(), 1) << "scrolling reads further blocks";
    // Scrolling to the bottom reads only a few blocks, because the scroll range covers just the
    // rows already fetched.
    EXPECT_LT(model->rowCount(), 1000);

    // Every row once, in the store's order, when read to the end.
    const QList<qint64> keys = modelKeys();
    ASSERT_EQ(keys.size(), 100000);
    EXPECT_EQ(keys.front(), 1);
    EXPECT_EQ(keys.back(), 100000);
    // With no sort set, the store's order here is ascending id.
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_FALSE(model->canFetchMore());
}

// Blocks continue after the last row read; columns with NULLs and many equal values must neither
// lose nor repeat a row at a block's edge.
TEST_F(QueryTableModelTest, SortedBlocksJoinWithoutGapsOrRepeats) {
    fillTimeAudit(200);
    // Every 13th time_in becomes NULL, which adds NULLs to a column sorted below.
    exec("UPDATE time_audit SET time_in=NULL WHERE id%13=0");
    struct Case {
        const char* column;
        Qt::SortOrder order;
        const char* orderBy;
    };
    // Each expected order breaks ties by id in the same direction as the sort. The model must
    // continue each block exactly after the last row of that order.
    const Case cases[] = {
        {"employee_id", Qt::AscendingOrder, "employee_id ASC, id ASC"},
        {"employee_id", Qt::DescendingOrder, "employee_id DESC, id DESC"},
        {"time_out", Qt::AscendingOrder, "time_out ASC, id ASC"},
        {"time_out", Qt::DescendingOrder, "time_out DESC, id DESC"},
        {"time_in", Qt::DescendingOrder, "time_in DESC, id DESC"},
        {"id", Qt::DescendingOrder, "id DESC"},
    };
    // With a block size of 1 every row sits at a block edge, 7 does not divide 200, and 64 matches
    // the block size used elsewhere.
    for (const int blockSize : {1, 7, 64}) {
        model->SetBlockSize(blockSize);
        model->SetTable("time_audit");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.orderBy) + " in blocks of " + std::to_string(blockSize));
            model->SetSort(col(c.column), c.order);
            // SortText names only the chosen column, not the id tie-break.
            EXPECT_EQ(model->SortText(), QString(c.column) + (c.order == Qt::AscendingOrder ? " ASC" : " DESC"));
            EXPECT_EQ(modelKeys(), storedKeys(QString("SELECT id FROM time_audit ORDER BY ") + c.orderBy));
        }
    }
}

TEST_F(QueryTableModelTest, TextSortsIgnoreLetterCaseLikeTheColumn) {
    // The ids follow insertion: bob 1, Ann 2, BOB 3, ann 4, Cleo 5, Bob 6. Ignoring case,
    // ascending gives the ann group {2,4}, then bob {1,3,6}, then Cleo 5. Descending reverses both
    // the groups and the ids inside them. Blocks of 2 split the bob group.
    for (const char* name : {"bob", "Ann", "BOB", "ann", "Cleo", "Bob"}) addEmployee(name);
    model->SetBlockSize(2);
    model->SetTable("employees");
    model->SetSort(col("employee_name"), Qt::AscendingOrder);
    EXPECT_EQ(modelKeys(), (QList<qint64>{2, 4, 1, 3, 6, 5}));
    model->SetSort(col("employee_name"), Qt::DescendingOrder);
    EXPECT_EQ(modelKeys(), (QList<qint64>{5, 6, 3, 1, 4, 2}));
}

TEST_F(QueryTableModelTest, WideMemoColumnsAreNotSorted) {
    exec("INSERT INTO messages (employee_to_id, subject, message) VALUES (1, 'b', 'zz'), (1, 'a', 'aa')");
    model->SetTable("messages");
    model->SetSort(col("subject"), Qt::AscendingOrder);
    // A sort on the memo column is ignored, and the earlier sort on subject stays in place.
    model->SetSort(col("message"), Qt::AscendingOrder);
    EXPECT_EQ(model->SortText(), "subject ASC");
    EXPECT_EQ(model->Kind(col("message")), ColumnKind::WideMemo);
}

TEST_F(QueryTableModelTest, ReportsColumnKindsAndShowsValuesByKind) {
    const qint64 ann = addEmployee("Ann");
    // Seventeen significant digits keep the day fraction exact, so StoredRole can be compared with
    // ==.
    exec(QStringLiteral("UPDATE employees SET checked_in=1, time_back=%1, date_back=%2, security_level=3 WHERE id=%3")
             .arg(TimeToDays(QTime(14, 30, 15)), 0, 'g', 17)
             .arg(DateToDays(QDate(2026, 3, 11)))
             .arg(ann));
    model->SetTable("employees");
    // The kinds are listed in the column order of employees.
    const QList<ColumnKind> kinds{ColumnKind::AutoIncrement, ColumnKind::WideText, ColumnKind::Boolean,
                                  ColumnKind::Time,          ColumnKind::Date,     ColumnKind::Time,
                                  ColumnKind::WideText,      ColumnKind::WideText, ColumnKind::Integer};
    ASSERT_EQ(model->columnCount(), kinds.size());
    for (int c = 0; c < kinds.size(); ++c) EXPECT_EQ(model->Kind(c), kinds[c]) << model->ColumnName(c).toStdString();
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "employee_name");

    const QModelIndex timeBack = model->index(0, col("time_back"));
    EXPECT_EQ(model->data(timeBack, QueryTableModel::StoredRole).toDouble(), TimeToDays(QTime(14, 30, 15)));
    // Only the minutes and seconds are checked, so the hour format of the locale does not matter.
    EXPECT_TRUE(model->data(timeBack).toString().contains("30:15"));
    EXPECT_TRUE(model->data(model->index(0, col("date_back"))).toString().contains("2026"));
    EXPECT_EQ(model->data(model->index(0, col("checked_in")), Qt::CheckStateRole), Qt::Checked);
    EXPECT_FALSE(model->data(model->index(0, col("checked_in"))).isValid()) << "a tick box shows no text";
    EXPECT_FALSE(model->flags(model->index(0, col("id"))) & Qt::ItemIsEditable) << "generated ids are never written";
    EXPECT_TRUE(model->flags(model->index(0, col("checked_in"))) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model->flags(model->index(0, col("checked_in"))) & Qt::ItemIsEditable);
}

TEST_F(QueryTableModelTest, EditsGoBackByIdAndTypedTextsBecomeStoredValues) {
    addEmployee("Ann");
    const qint64 bob = addEmployee("Bob");
    model->SetTable("employees");
    const int row = model->RowOfKey(bob);
    ASSERT_EQ(row, 1);
    const QString date = model->data(model->index(row, col("date_back"))).toString();
    // Quotes in text are stored literally, which shows the value is not pasted into the SQL.
    ASSERT_TRUE(model->setData(model->index(row, col("comment")), "it's 'quoted'"));
    // Typed texts are converted by the column kind: " 2 " becomes the integer 2, "13:45:00"
    // becomes a time fraction and "2026-04-01" becomes a day count.
    ASSERT_TRUE(model->setData(model->index(row, col("security_level")), " 2 "));
    ASSERT_TRUE(model->setData(model->index(row, col("time_back")), "13:45:00"));
    ASSERT_TRUE(model->setData(model->index(row, col("date_back")), "2026-04-01"));
    EXPECT_EQ(value("SELECT comment FROM employees WHERE id=2").toString(), "it's 'quoted'");
    EXPECT_EQ(value("SELECT security_level FROM employees WHERE id=2"), QVariant(qint64(2)));
    EXPECT_DOUBLE_EQ(value("SELECT time_back FROM employees WHERE id=2").toDouble(), TimeToDays(QTime(13, 45)));
    EXPECT_DOUBLE_EQ(value("SELECT date_back FROM employees WHERE id=2").toDouble(), DateToDays(QDate(2026, 4, 1)));
    EXPECT_TRUE(value("SELECT comment FROM employees WHERE id=1").isNull()) << "other rows untouched";

    // What the grid shows is what was stored, and its own text reads back to the same value.
    const QString shown = model->data(model->index(row, col("date_back"))).toString();
    // The text the grid displays must parse back to the same stored day count.
    ASSERT_TRUE(model->setData(model->index(row, col("date_back")), shown));
    EXPECT_DOUBLE_EQ(value("SELECT date_back FROM employees WHERE id=2").toDouble(), DateToDays(QDate(2026, 4, 1)));

    // A text that fails conversion is refused, LastError explains why, and the stored value is
    // left unchanged.
    EXPECT_FALSE(model->setData(model->index(row, col("security_level")), "two"));
    EXPECT_EQ(model->LastError(), "'two' is not a valid integer value");
    EXPECT_EQ(value("SELECT security_level FROM employees WHERE id=2"), QVariant(qint64(2)));
    EXPECT_FALSE(model->setData(model->index(row, col("id")), "9"));
}

TEST_F(QueryTableModelTest, ATickBoxTogglesAndNullBecomesTrue) {
    addEmployee("Ann");
    exec("UPDATE employees SET checked_in=NULL");
    model->SetTable("employees");
    const QModelIndex box = model->index(0, col("checked_in"));
    EXPECT_EQ(model->data(box, Qt::CheckStateRole), Qt::PartiallyChecked);
    ASSERT_TRUE(model->setData(box, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(value("SELECT checked_in FROM employees"), QVariant(qint64(1)));
    ASSERT_TRUE(model->setData(box, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(value("SELECT checked_in FROM employees"), QVariant(qint64(0)));
    EXPECT_EQ(model->data(box, Qt::CheckStateRole), Qt::Unchecked);
}

TEST_F(QueryTableModelTest, AnEditOfARowAnotherWorkstationChangedIsNotSilentlyLost) {
    addEmployee("Ann");
    model->SetTable("employees");
    // RawDb opens a second connection, which stands for another workstation changing the row after
    // the model read it.
    RawDb(databasePath()).exec("UPDATE employees SET comment='theirs'");
    const QModelIndex comment = model->index(0, col("comment"));

    // With no conflict handler the edit is refused and the other workstation's value stays.
    EXPECT_FALSE(model->setData(comment, "mine"));
    EXPECT_EQ(model->LastError(), "The record was changed by another user since it was read.");
    EXPECT_EQ(value("SELECT comment FROM employees").toString(), "theirs");

    int asked = 0;
    // Reload makes the model pick up the stored row, so it shows "theirs", and the edit still
    // returns false.
    model->SetConflictHandler([&](int row, const RowChangedError&) {
        EXPECT_EQ(row, 0);
        ++asked;
        return QueryTableModel::ConflictAnswer::Reload;
    });
    EXPECT_FALSE(model->setData(comment, "mine"));
    EXPECT_EQ(model->data(comment).toString(), "theirs");
    EXPECT_EQ(value("SELECT comment FROM employees").toString(), "theirs");

    RawDb(databasePath()).exec("UPDATE employees SET comment='theirs again'");
    // Overwrite writes the edit over the other workstation's change. Each handler was asked
    // exactly once, which gives 2.
    model->SetConflictHandler([&](int, const RowChangedError&) {
        ++asked;
        return QueryTableModel::ConflictAnswer::Overwrite;
    });
    EXPECT_TRUE(model->setData(comment, "mine"));
    EXPECT_EQ(value("SELECT comment FROM employees").toString(), "mine");
    EXPECT_EQ(asked, 2);

    RawDb(databasePath()).exec("DELETE FROM employees");
    EXPECT_FALSE(model->setData(comment, "gone"));
    EXPECT_EQ(model->LastError(), "The record was deleted by another user.");
}

TEST_F(QueryTableModelTest, InsertsSkipGeneratedIdsAndDeletesRunInOneTransaction) {
    for (const char* name : {"Ann", "Bob", "Cleo"}) addEmployee(name);
    model->SetTable("employees");
    // The id given for the new row is left out, so the store generates 4.
    const QVariant key = model->InsertRow({{col("id"), qint64(1)}, {col("employee_name"), "Dora"}});
    EXPECT_EQ(key, QVariant(qint64(4)));
    // The table's three rows fit in the first block, so the model already holds every row and the
    // new one is appended.
    ASSERT_EQ(model->rowCount(), 4) << "a new row joins a model that holds every row";
    EXPECT_EQ(model->Text(3, col("employee_name")), "Dora");

    // One failing delete keeps every row.
    exec(
        "CREATE TRIGGER keep_cleo BEFORE DELETE ON employees WHEN old.employee_name='Cleo' "
        "BEGIN SELECT RAISE(ABORT, 'Cleo stays'); END");
    EXPECT_THROW(model->DeleteRows({0, 2}), DatabaseError);
    EXPECT_EQ(value("SELECT COUNT(*) FROM employees"), QVariant(qint64(4)));
    EXPECT_EQ(model->rowCount(), 4);
    exec("DROP TRIGGER keep_cleo");

    // Index order does not matter: rows 2 and 0 are Cleo and Ann, which leaves Bob and Dora.
    EXPECT_EQ(model->DeleteRows({2, 0}), 2);
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->Text(0, col("employee_name")), "Bob");
    EXPECT_EQ(model->DeleteAll(), 2);
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM employees"), QVariant(qint64(0)));
}

TEST_F(QueryTableModelTest, StatementsReadInTheDialectAndAreEditableOnlyOverOneTableWithItsId) {
    for (const char* name : {"Ann", "Bob", "Cleo", "Dora"}) addEmployee(name);
    model->SetBlockSize(3);

    // The statement uses the dialect's TOP, bracketed names, a double-quoted string and a trailing
    // semicolon. It yields Dora, Cleo and Ann. TOP 3 equals the block size, and nothing is left to
    // fetch. Column 6 is comment.
    model->SetQuery("select top 3 * from employees where [employee_name]<>\"Bob\" order by employee_name desc;");
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_FALSE(model->canFetchMore());
    EXPECT_EQ(model->Text(0, 1), "Dora");
    EXPECT_TRUE(model->IsEditable());
    EXPECT_EQ(model->TableName(), "employees");
    ASSERT_TRUE(model->setData(model->index(0, 6), "via query"));
    EXPECT_EQ(value("SELECT comment FROM employees WHERE id=4").toString(), "via query");

    // A trailing comment is accepted. The statement stays editable because it reads one table and
    // includes id, even though id is not the first column.
    model->SetQuery("SELECT employee_name, id, employee_name || '!' AS shout FROM employees -- names");
    EXPECT_TRUE(model->IsEditable());
    EXPECT_TRUE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(model->index(0, 2)) & Qt::ItemIsEditable) << "a computed column";
    EXPECT_EQ(model->RowKey(0), QVariant(qint64(1)));
    // The sort is by the computed column, and with blocks of 3 FetchUntil is needed to hold all
    // four rows.
    model->SetSort(2, Qt::DescendingOrder);
    model->FetchUntil(100);
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->Text(0, 2), "Dora!");
    EXPECT_EQ(model->Text(3, 2), "Ann!");

    model->SetQuery("SELECT employee_name FROM employees");
    EXPECT_FALSE(model->IsEditable()) << "no id to write by";
    model->SetQuery("SELECT e.id, u.login_name FROM employees e, users u");
    EXPECT_FALSE(model->IsEditable()) << "two tables";
    EXPECT_FALSE(model->setData(model->index(0, 1), "x"));

    // A statement that fails to prepare throws and leaves the model closed and empty.
    EXPECT_THROW(model->SetQuery("SELECT nothing FROM nowhere"), DatabaseError);
    EXPECT_FALSE(model->IsOpen());
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(QueryTableModelTest, RefreshShowsOtherWorkstationsChangesAndKeepsAsManyRows) {
    fillTimeAudit(200);
    model->SetTable("time_audit");
    model->fetchMore();
    // SetTable read one block of 64 rows and fetchMore read one more, which gives 128.
    ASSERT_EQ(model->rowCount(), 128);
    RawDb(databasePath()).exec("UPDATE time_audit SET login_id=9 WHERE id=100; DELETE FROM time_audit WHERE id=1");
    // Refresh reads the same number of rows again. Row 1 is gone, so the first key is 2, and row
    // 100 shows the other connection's new login_id.
    model->Refresh();
    EXPECT_EQ(model->rowCount(), 128);
    EXPECT_EQ(model->RowKey(0), QVariant(qint64(2)));
    EXPECT_EQ(model->StoredValue(model->RowOfKey(100), col("login_id")), QVariant(qint64(9)));
}

TEST_F(QueryTableModelTest, AFailedReadIsReportedAndStopsFetching) {
    fillTimeAudit(100);
    model->SetTable("time_audit");
    // The table is dropped under the open model, so the next read fails.
    exec("DROP TABLE time_audit");
    QString reported;
    QObject::connect(model.get(), &QueryTableModel::Failed, [&](const QString& text) { reported = text; });
    model->fetchMore();
    EXPECT_EQ(reported, "no such table: time_audit");
    EXPECT_FALSE(model->canFetchMore());
    // The failed fetch keeps the block already read but offers no more rows.
    EXPECT_EQ(model->rowCount(), 64);
}
