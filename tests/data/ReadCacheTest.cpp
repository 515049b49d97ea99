#include <sqlite3.h>

#include "DataFixture.h"

class ReadCacheTest : public DataTest {
protected:
    // Pages the connection had to read from the file while running `sql`.
    int pagesReadFromFile(const QString& sql) {
        sqlite3* db = dm->Store().Handle();
        int current = 0, highest = 0;
        sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 1);
        value(sql);
        sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 0);
        return current;
    }
};

// A report over a large time audit reads the same pages again on its next run; they come from
// memory, not from the file.
TEST_F(ReadCacheTest, ALargeTableReadAgainComesFromMemory) {
    {
        // Written by another workstation, so this connection has none of it in memory yet.
        RawDb other(databasePath());
        other.exec("CREATE TABLE filler (x TEXT)");
        other.exec("INSERT INTO filler (x) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                   "WHERE i < 8000) SELECT printf('%.1000c', 'x') || i FROM n");
    }
    dm->Store().KeepLargeReadsInMemory();
    const QString whole = "SELECT sum(length(x)) FROM filler";
    EXPECT_GT(pagesReadFromFile(whole), 1000) << "the file holds about 8 MB";
    EXPECT_LT(pagesReadFromFile(whole), 10);
}
