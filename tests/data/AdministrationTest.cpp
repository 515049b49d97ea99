/*
 * Tests the administration functions on real database files in a temporary folder. They cover
 * creating a database with its first administrator, adding employees and setting their passwords,
 * telling sound files from damaged ones, and copying a file while another connection holds an open
 * write transaction. Each test names its files through at(), so they land inside the fixture's own
 * folder. Results are read back through a separate RawDb connection, so each assertion checks what
 * actually reached the file.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "DataFixture.h"
#include "data/Administration.h"
#include "data/Backup.h"
#include "data/DataFns.h"
#include "data/Passwords.h"
#include "data/Schema.h"
#include "util/Errors.h"

namespace {
// Gives each test a fresh folder of its own, so file names such as presenzo.mdb never collide
// between tests.
class AdministrationTest : public ::testing::Test {
protected:
    QString at(const QString& name) const { return m_folder.path() + "/" + name; }
    // A QTemporaryDir removes itself and its contents when the fixture is destroyed, so nothing
    // written by one test is seen by the next.
    QTemporaryDir m_folder;
};

// Overwrites a stretch in the middle of the file, where the tables' pages lie.
void damagePages(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The file must be longer than 12288 bytes so that the 3000-byte write starting at 8200
    // (ending at 11200) overwrites existing bytes instead of extending the file.
    ASSERT_GT(file.size(), 3 * 4096);
    file.seek(2 * 4096 + 8);
    file.write(QByteArray(3000, '\x5A'));
}
}  // namespace

TEST_F(AdministrationTest, NewDatabaseStartsWithItsAdministratorOnly) {
    // The name is passed with surrounding spaces, and the stored name checked below shows that
    // they are trimmed.
    CreateDatabaseWithAdministrator(at("presenzo.mdb"), "  Office Chief ", "long pass phrase");
    RawDb db(at("presenzo.mdb"));
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM employees").toInt(), 1);
    EXPECT_EQ(db.value("SELECT employee_name FROM employees").toString(), "Office Chief");
    EXPECT_EQ(db.value("SELECT security_level FROM employees").toInt(), int(slAdmin));
    const QString stored = db.value("SELECT password FROM employees").toString();
    // Only a hash is stored, and PasswordMatches confirms that it corresponds to the phrase given
    // at creation.
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_TRUE(PasswordMatches(stored, "long pass phrase"));
}

TEST_F(AdministrationTest, NewDatabaseRefusesMissingNameOrPasswordAndLeavesNoFile) {
    // A name or a password made only of spaces counts as missing.
    EXPECT_THROW(CreateDatabaseWithAdministrator(at("a.mdb"), " ", "secret"), AppError);
    EXPECT_THROW(CreateDatabaseWithAdministrator(at("b.mdb"), "Chief", "  "), AppError);
    // A refused creation leaves no partial file behind.
    EXPECT_FALSE(QFileInfo::exists(at("a.mdb")));
    EXPECT_FALSE(QFileInfo::exists(at("b.mdb")));
    CreateDatabaseFile(at("c.mdb"));
    // Creating over an existing database file fails with FileError rather than AppError.
    EXPECT_THROW(CreateDatabaseWithAdministrator(at("c.mdb"), "Chief", "secret"), FileError);
}

TEST_F(AdministrationTest, EmployeesAreAddedOnceAndGetHashedPasswords) {
    CreateDatabaseFile(at("presenzo.mdb"));
    const qint64 id = AddEmployee(at("presenzo.mdb"), "Ann O'Neil", slManager);
    EXPECT_GT(id, 0);
    // The duplicate check ignores case, so "ann o'neil" collides with "Ann O'Neil"; the apostrophe
    // also shows that quotes in names pass through intact.
    EXPECT_THROW(AddEmployee(at("presenzo.mdb"), "ann o'neil", slUser), AppError);
    EXPECT_THROW(AddEmployee(at("presenzo.mdb"), "", slUser), AppError);

    // The & and the space in the password must survive the round trip.
    SetEmployeePassword(at("presenzo.mdb"), "Ann O'Neil", "x&y z");
    RawDb db(at("presenzo.mdb"));
    EXPECT_TRUE(PasswordMatches(db.value("SELECT password FROM employees").toString(), "x&y z"));
    EXPECT_EQ(db.value("SELECT checked_in FROM employees").toInt(), 0);
    // An unknown employee name and a blank password are both refused.
    EXPECT_THROW(SetEmployeePassword(at("presenzo.mdb"), "Nobody", "pw"), AppError);
    EXPECT_THROW(SetEmployeePassword(at("presenzo.mdb"), "Ann O'Neil", " "), AppError);
}

TEST_F(AdministrationTest, CheckTellsSoundFromDamagedFiles) {
    CreateDatabaseFile(at("presenzo.mdb"));
    const DatabaseCheck sound = CheckDatabaseFile(at("presenzo.mdb"));
    EXPECT_TRUE(sound.IntegrityOk);
    EXPECT_TRUE(sound.Problems.isEmpty());
    EXPECT_EQ(sound.SchemaVersion, CurrentSchemaVersion());

    {
        // The braces close this connection before damagePages writes to the file.
        RawDb db(at("presenzo.mdb"));
        // An index on comment, plus 400 rows carrying 200 characters each (about 80000 bytes),
        // makes the file large enough for damagePages and puts table and index data in the
        // overwritten stretch.
        db.exec("CREATE INDEX ix_comment ON employees(comment)");
        for (int i = 0; i < 400; ++i)
            db.exec(QString("INSERT INTO employees (employee_name, comment) VALUES ('E%1', '%2')")
                        .arg(i)
                        .arg(QString(200, QChar('a' + i % 26))));
    }
    damagePages(at("presenzo.mdb"));
    bool reported = false;
    try {
        reported = !CheckDatabaseFile(at("presenzo.mdb")).IntegrityOk;
    } catch (const AppError&) {
        reported = true;  // so damaged that the check itself cannot read it: reported all the same
    }
    EXPECT_TRUE(reported);
    // A missing file raises FileError instead of yielding a check result.
    EXPECT_THROW(CheckDatabaseFile(at("missing.mdb")), FileError);
}

TEST_F(AdministrationTest, BackupIsAConsistentCopyWhileAnotherConnectionWrites) {
    CreateDatabaseFile(at("presenzo.mdb"));
    RawDb other(at("presenzo.mdb"));
    other.exec("INSERT INTO employees (employee_name) VALUES ('Before')");
    // BEGIN IMMEDIATE takes the write lock, so the next insert stays uncommitted while the copy
    // runs.
    other.exec("BEGIN IMMEDIATE");
    other.exec("INSERT INTO employees (employee_name) VALUES ('Uncommitted')");

    // The copy must contain only the committed 'Before' row, as the count of 1 below shows.
    CopyDatabaseInOneRead(at("presenzo.mdb"), at("copy.mdb"));
    other.exec("COMMIT");

    EXPECT_TRUE(CheckDatabaseFile(at("copy.mdb")).IntegrityOk);
    RawDb copy(at("copy.mdb"));
    EXPECT_EQ(copy.value("SELECT COUNT(*) FROM employees").toInt(), 1);
    EXPECT_EQ(copy.value("SELECT employee_name FROM employees").toString(), "Before");

    // An existing destination is never overwritten.
    EXPECT_THROW(CopyDatabaseInOneRead(at("presenzo.mdb"), at("copy.mdb")), FileError);
    EXPECT_THROW(CopyDatabaseInOneRead(at("missing.mdb"), at("copy2.mdb")), FileError);
    // A copy from a missing source leaves no destination file.
    EXPECT_FALSE(QFileInfo::exists(at("copy2.mdb")));
}
