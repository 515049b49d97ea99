/*
 * Builds the demo database in a temporary folder and connects to it through TDM. It then checks
 * that CheckLogin gives each listed name and password the expected outcome and level. Refused
 * attempts report level slNone.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "DataFixture.h"
#include "data/DemoData.h"
#include "security/LoginCheck.h"

// The log-ins the README names for trying security in the demo database.
TEST(DemoLoginsTest, TheAdministratorAndTheManagerLogInWithTheirPasswords) {
    ScopedServices services;
    QTemporaryDir folder;
    const QString path = folder.filePath("presenzo.mdb");
    // The demo data is built for a fixed date and time, so the database does not depend on when
    // the test runs.
    CreateDemoDatabase(path, QDateTime(QDate(2026, 3, 11), QTime(10, 30)));
    TConfig config;
    config.DataPath = folder.path() + "/";
    config.ConnectionString = ConnectionStringFor(path);
    TDM dm(config);
    ASSERT_TRUE(dm.ConnectToDB());

    const struct {
        const char* name;
        const char* password;
        LoginAttempt::Outcome outcome;
        SecurityLevels level;
    } cases[] = {
        {"Administrator", "admin", LoginAttempt::Accepted, slAdmin},
        {"Manager", "manager", LoginAttempt::Accepted, slManager},
        {"Administrator", "", LoginAttempt::WrongPassword, slNone},
        {"Manager", "admin", LoginAttempt::WrongPassword, slNone},
        {"Alice Moretti", "", LoginAttempt::Accepted, slUser},
    };
    for (const auto& c : cases) {
        const LoginAttempt attempt = CheckLogin(dm, c.name, c.password);
        EXPECT_EQ(attempt.outcome, c.outcome) << c.name << "/" << c.password;
        EXPECT_EQ(attempt.level, c.level) << c.name << "/" << c.password;
    }
}
