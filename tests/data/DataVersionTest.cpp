/*
 * Checks Store().DataVersion(): the value stays the same after this connection's own writes and
 * after another connection's reads, and changes once after another connection's write. It gives
 * nothing while another connection holds the file exclusively, and nothing while no connection is
 * open. Writes through exec use the data module's own connection, while RawDb opens a separate one
 * on the same file.
 */
#include <QElapsedTimer>

#include "DataFixture.h"

class DataVersionTest : public DataTest {};

TEST_F(DataVersionTest, MovesForAnotherConnectionsChangesOnly) {
    const std::optional<qint64> start = dm->Store().DataVersion();
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(dm->Store().DataVersion(), start) << "nothing happened";

    exec("INSERT INTO employees (employee_name) VALUES ('Own')");
    EXPECT_EQ(dm->Store().DataVersion(), start) << "this connection's own write";

    RawDb(databasePath()).exec("UPDATE employees SET comment='elsewhere'");
    const std::optional<qint64> afterOther = dm->Store().DataVersion();
    ASSERT_TRUE(afterOther.has_value());
    EXPECT_NE(afterOther, start);
    EXPECT_EQ(dm->Store().DataVersion(), afterOther) << "the change is seen once";

    RawDb(databasePath()).exec("SELECT COUNT(*) FROM employees");
    EXPECT_EQ(dm->Store().DataVersion(), afterOther) << "another connection's read changes nothing";
}

TEST_F(DataVersionTest, AnswersAtOnceWhileAnotherProcessHoldsTheFile) {
    RawDb other(databasePath());
    other.exec("BEGIN EXCLUSIVE");
    other.exec("UPDATE employees SET comment='locked'");
    QElapsedTimer timer;
    timer.start();
    // An uncommitted exclusive write elsewhere makes the call return nullopt within 200 ms instead
    // of waiting, and a value comes back once that write commits.
    EXPECT_EQ(dm->Store().DataVersion(), std::nullopt);
    EXPECT_LT(timer.elapsed(), 200) << "the look must not wait for the lock";
    other.exec("COMMIT");
    EXPECT_TRUE(dm->Store().DataVersion().has_value());

    // Ordinary statements still wait for the lock as before.
    other.exec("BEGIN EXCLUSIVE");
    other.exec("ROLLBACK");
    EXPECT_NO_THROW(exec("UPDATE employees SET comment='after'"));
}

TEST_F(DataVersionTest, NothingToAskWithoutAConnection) {
    // With the connection closed there is no version; after Connect one is available again.
    dm->CloseConnection();
    EXPECT_EQ(dm->Store().DataVersion(), std::nullopt);
    ASSERT_TRUE(dm->Connect());
    EXPECT_TRUE(dm->Store().DataVersion().has_value());
}
