/*
 * Checks, without any window, how LogIn, LogOut and FollowSecuritySetting set the security fields
 * of a TConfig and the main window title. It also covers how NewPasswordProblem judges a new
 * password, and how CheckLogin matches names, trims passwords and validates levels against a
 * database.
 */
#include <gtest/gtest.h>

#include "SecurityFixture.h"
#include "security/LoginCheck.h"
#include "security/SecurityState.h"
#include "util/Errors.h"

// With security off and nobody logged in, AdminLoggedIn is true. At level 3 the title shows
// "Administrator" instead of the name, while level 0 still counts as logged in.
TEST(SecurityStateTest, LogInAndLogOutSetEveryPartOfTheState) {
    const struct {
        const char* name;
        bool security;
        bool logIn;
        SecurityLevels level;
        bool adminLoggedIn;
        const char* title;
    } cases[] = {
        {"security off, nobody", false, false, slNone, true, "Presenzo"},
        {"security on, nobody", true, false, slNone, false, "Presenzo"},
        {"level 0", true, true, slNone, false, "Presenzo - Dora"},
        {"level 1", true, true, slUser, false, "Presenzo - Dora"},
        {"level 2", true, true, slManager, false, "Presenzo - Dora"},
        {"level 3", true, true, slAdmin, true, "Presenzo - Administrator"},
    };
    for (const auto& c : cases) {
        TConfig config;
        config.Security = c.security;
        if (c.logIn)
            LogIn(config, 42, "Dora", c.level);
        else
            LogOut(config);
        EXPECT_EQ(config.AdminLoggedIn, c.adminLoggedIn) << c.name;
        EXPECT_EQ(MainWindowTitle(config), c.title) << c.name;
        EXPECT_EQ(IsLoggedIn(config), c.logIn) << c.name;
        // The id 42 is stored as the text "42"; after a log-out it is empty.
        EXPECT_EQ(config.LoginID, c.logIn ? "42" : "") << c.name;
        EXPECT_EQ(config.SecurityLevel, c.level) << c.name;
    }
}

TEST(SecurityStateTest, LogOutTakesTheAdministratorsRightsAway) {
    TConfig config;
    config.Security = true;
    LogIn(config, 7, "Ada", slAdmin);
    ASSERT_TRUE(config.AdminLoggedIn);
    LogOut(config);
    EXPECT_FALSE(config.AdminLoggedIn);
    EXPECT_EQ(config.SecurityLevel, slNone);
    EXPECT_TRUE(config.LoginName.isEmpty());
    EXPECT_TRUE(config.LoginID.isEmpty());
    EXPECT_EQ(MainWindowTitle(config), "Presenzo");
}

TEST(SecurityStateTest, SwitchingSecurityTakesEffectAtOnce) {
    TConfig config;
    config.Security = false;
    FollowSecuritySetting(config);
    ASSERT_TRUE(config.AdminLoggedIn);

    config.Security = true;  // as the options dialog leaves it
    FollowSecuritySetting(config);
    // Switching security on with nobody logged in takes away the administrator rights that
    // security off had given.
    EXPECT_FALSE(config.AdminLoggedIn);

    LogIn(config, 7, "Ada", slAdmin);
    config.Security = false;
    FollowSecuritySetting(config);
    EXPECT_TRUE(config.AdminLoggedIn);
    config.Security = true;
    FollowSecuritySetting(config);
    // Switching security back on keeps the rights of an administrator who is still logged in.
    EXPECT_TRUE(config.AdminLoggedIn);  // still the administrator

    LogIn(config, 8, "Bob", slManager);
    // A later log-in below level 3 clears the flag again.
    EXPECT_FALSE(config.AdminLoggedIn);
}

TEST(NewPasswordTest, RefusesDifferentAndBlankPasswords) {
    const struct {
        const char* first;
        const char* second;
        const char* problem;
    } cases[] = {
        {"secret", "secreT", LoginMessages::PasswordsDoNotMatch},
        {"secret", "", LoginMessages::PasswordsDoNotMatch},
        {"", "", LoginMessages::PasswordsBlank},
        {"   ", "   ", LoginMessages::PasswordsBlank},
        {"a", "a", nullptr},
        {"a much longer pass phrase than ten", "a much longer pass phrase than ten", nullptr},
    };
    for (const auto& c : cases) {
        const char* problem = NewPasswordProblem(c.first, c.second);
        // A null result means the password is acceptable; it is mapped to "" so EXPECT_STREQ can
        // compare it.
        EXPECT_STREQ(problem ? problem : "", c.problem ? c.problem : "") << c.first << "/" << c.second;
    }
}

using LoginCheckTest = SecurityTest;

TEST_F(LoginCheckTest, AcceptsOnlyTheRightPassword) {
    const qint64 dora = addEmployee("Dora", "dora-pw", 2);
    EXPECT_EQ(CheckLogin(*dm, "Dora", "wrong").outcome, LoginAttempt::WrongPassword);
    EXPECT_EQ(CheckLogin(*dm, "Nobody", "dora-pw").outcome, LoginAttempt::UnknownName);
    // Blanks around the password are trimmed before it is checked.
    const LoginAttempt ok = CheckLogin(*dm, "Dora", " dora-pw ");  // blanks at either end do not count
    EXPECT_EQ(ok.outcome, LoginAttempt::Accepted);
    EXPECT_EQ(ok.employeeId, dora);
    EXPECT_EQ(ok.level, slManager);
}

TEST_F(LoginCheckTest, ATypedNameLogsInAsTheEmployeeWithTheStoredName) {
    const qint64 dora = addEmployee("Dora", "pw", 1);
    const LoginAttempt attempt = CheckLogin(*dm, "dora", "pw");
    ASSERT_EQ(attempt.outcome, LoginAttempt::Accepted);
    EXPECT_EQ(attempt.employeeId, dora);
    EXPECT_EQ(attempt.employeeName, "Dora");
}

TEST_F(LoginCheckTest, OfTwoEmployeesWithOneNameTheOneWhosePasswordWasCheckedLogsIn) {
    const qint64 first = addEmployee("Sam", "first-pw", 1);
    addEmployee("Sam", "second-pw", 3);
    // With two employees of the same name, only the first one added has its password checked, so
    // the second one's password is refused.
    EXPECT_EQ(CheckLogin(*dm, "Sam", "second-pw").outcome, LoginAttempt::WrongPassword);
    const LoginAttempt attempt = CheckLogin(*dm, "Sam", "first-pw");
    EXPECT_EQ(attempt.employeeId, first);
    EXPECT_EQ(attempt.level, slUser);
}

TEST_F(LoginCheckTest, ALevelOutsideTheRangeIsRefused) {
    // Level 4 is just past level 3, the highest level used here, and CheckLogin throws instead of
    // returning an outcome.
    addEmployee("Odd", "pw", 4);
    try {
        CheckLogin(*dm, "Odd", "pw");
        FAIL() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.message(), "security_level value out of SecurityLevels range");
    }
}

TEST_F(LoginCheckTest, AnAdministratorIsFoundByLevel) {
    addEmployee("Dora", "pw", 2);
    // A level-2 employee does not count; only level 3 makes an administrator.
    EXPECT_FALSE(AdministratorExists(*dm));
    addEmployee("Ada", "pw", 3);
    EXPECT_TRUE(AdministratorExists(*dm));
}
