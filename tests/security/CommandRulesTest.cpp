/*
 * Checks the pure security rules against a table of cases, with no database or window involved.
 * EnabledCommands turns a SecurityState, the command names and the set of commands whose windows
 * exist into an enabled flag for each name. GreyedReason and SecurityAllows must agree: a command
 * has a reason exactly when security forbids it. MayChangeRow decides row edits, and
 * SecurityStateOf builds the state from the settings.
 */
#include <gtest/gtest.h>

#include "security/CommandRules.h"

namespace {
// The 17 command names. disabledIn reports them in this order, so expected lists must follow it.
const QStringList AllCommands = {"btnSaveHTML",     "btnPreview",     "btnPrint",   "btnExit",     "btnEmployeeView",
                                 "btnResourceView", "btnRefresh",     "btnHelp",    "btnLogin",    "btnChangePassword",
                                 "btnOptions",      "btnDataManager", "btnReports", "btnMessages", "btnSendMessage",
                                 "btnNewReport",    "btnEditReport"};

// Every command's window is available, so only security can disable a command.
QSet<QString> all() { return QSet<QString>(AllCommands.begin(), AllCommands.end()); }

// The commands a state disables; every other command is enabled.
QStringList disabledIn(const QHash<QString, bool>& enabled) {
    QStringList names;
    // A command missing from the hash counts as enabled, so the size check in the test is what
    // catches a command that was left out.
    for (const QString& command : AllCommands)
        if (!enabled.value(command, true)) names << command;
    return names;
}
}  // namespace

TEST(CommandRulesTest, EachSecurityStateEnablesItsCommands) {
    struct Case {
        const char* name;
        SecurityState state;
        QStringList disabled;
    };
    const QStringList noSecurity = {"btnLogin", "btnChangePassword", "btnMessages", "btnSendMessage"};
    const QStringList nobody = {"btnChangePassword", "btnOptions",   "btnDataManager", "btnMessages",
                                "btnSendMessage",    "btnNewReport", "btnEditReport"};
    const QStringList employee = {"btnOptions", "btnDataManager", "btnNewReport", "btnEditReport"};
    // State fields in order, as SecurityStateOf fills them below: security on, administrator
    // logged in, level, logged in, name. In the rows that follow, the administrator commands
    // follow the second field rather than the level; "level 3" gets them only because it is also
    // marked as administrator.
    const QList<Case> cases = {
        {"security off", {false, true, slNone, false, ""}, noSecurity},
        // Switching security off again leaves whoever logged in; the log-in commands still go.
        {"security off, someone logged in", {false, false, slUser, true, "Clerk"}, noSecurity},
        {"security on, nobody logged in", {true, false, slNone, false, ""}, nobody},
        {"level 0", {true, false, slNone, true, "Clerk"}, employee},
        {"level 1", {true, false, slUser, true, "Clerk"}, employee},
        {"level 2", {true, false, slManager, true, "Clerk"}, employee},
        {"level 3", {true, true, slAdmin, true, "Boss"}, {}},
        // Switched on in the options dialog while nobody was logged in: the administrator
        // commands stay until the next log-in.
        {"switched on this run",
         {true, true, slNone, false, ""},
         {"btnChangePassword", "btnMessages", "btnSendMessage"}},
        // After a log-out the previous user's level stays, but the logged-in commands go.
        {"administrator logged out",
         {true, true, slAdmin, false, "Boss"},
         {"btnChangePassword", "btnMessages", "btnSendMessage"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every command gets an entry, and the disabled ones must match the expected list in both
        // content and order.
        const QHash<QString, bool> enabled = EnabledCommands(c.state, AllCommands, all());
        EXPECT_EQ(enabled.size(), AllCommands.size());
        EXPECT_EQ(disabledIn(enabled), c.disabled);
    }
}

// Each greyed command of each row of the rights table says why; a command that may run says nothing.
TEST(CommandRulesTest, AGreyedCommandSaysWhyInEachSecurityState) {
    const QString admin = "Log in as an administrator to ";
    const QHash<QString, QString> administratorReasons = {{"btnOptions", admin + "change options"},
                                                          {"btnDataManager", admin + "manage the data"},
                                                          {"btnNewReport", admin + "add reports"},
                                                          {"btnEditReport", admin + "edit reports"}};
    const QString securityOff = "Security is off: messages and passwords need it on (Options)";
    const QHash<QString, QString> loggedInReasons = {{"btnChangePassword", "Log in to change your password"},
                                                     {"btnMessages", "Log in to read your messages"},
                                                     {"btnSendMessage", "Log in to send messages"}};
    const struct {
        const char* name;
        SecurityState state;
        QHash<QString, QString> reasons;
    } cases[] = {
        {"security off",
         {false, true, slNone, false, ""},
         {{"btnLogin", "Security is off: nobody needs to log in"},
          {"btnChangePassword", securityOff},
          {"btnMessages", securityOff},
          {"btnSendMessage", securityOff}}},
        {"security on, nobody logged in",
         {true, false, slNone, false, ""},
         [&] {
             // With security on and nobody logged in, a command is greyed for both reasons, and
             // the two tables have no key in common.
             QHash<QString, QString> both = administratorReasons;
             both.insert(loggedInReasons);
             return both;
         }()},
        {"level 1", {true, false, slUser, true, "Clerk"}, administratorReasons},
        {"level 2", {true, false, slManager, true, "Clerk"}, administratorReasons},
        {"level 3", {true, true, slAdmin, true, "Boss"}, {}},
        {"administrator logged out", {true, true, slAdmin, false, "Boss"}, loggedInReasons},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& command : AllCommands) {
            SCOPED_TRACE(command.toStdString());
            // value() gives an empty string for a command missing from the table, which means the
            // command is not greyed.
            EXPECT_EQ(GreyedReason(command, c.state), c.reasons.value(command));
            // A command has a reason exactly when security forbids it, so the two functions cannot
            // disagree.
            EXPECT_EQ(GreyedReason(command, c.state).isEmpty(), SecurityAllows(command, c.state));
        }
    }
}

TEST(CommandRulesTest, ACommandWhoseWindowIsMissingIsNeverEnabled) {
    QSet<QString> available = all();
    available.remove("btnReports");
    available.remove("btnOptions");
    // Even the administrator cannot use a command whose window is missing; availability is checked
    // on top of the security rules.
    const QHash<QString, bool> enabled = EnabledCommands({true, true, slAdmin, true, "Boss"}, AllCommands, available);
    EXPECT_FALSE(enabled.value("btnReports"));
    EXPECT_FALSE(enabled.value("btnOptions"));
    // Commands whose windows are present stay enabled, which shows that only the removed names are
    // affected.
    EXPECT_TRUE(enabled.value("btnDataManager"));
    EXPECT_TRUE(enabled.value("btnRefresh"));
}

TEST(CommandRulesTest, WhoMayChangeWhichRow) {
    struct Case {
        const char* name;
        SecurityState state;
        QString row;
        bool mayChange;
    };
    const QList<Case> cases = {
        {"security off", {false, true, slNone, false, ""}, "Boss", true},
        {"nobody logged in", {true, false, slNone, false, ""}, "Clerk", false},
        {"nobody logged in, nameless row", {true, false, slNone, false, ""}, "", false},
        {"own row", {true, false, slUser, true, "Clerk"}, "Clerk", true},
        {"own row, other case", {true, false, slUser, true, "Clerk"}, "clerk", false},
        {"someone else's row", {true, false, slUser, true, "Clerk"}, "Boss", false},
        {"manager, someone else's row", {true, false, slManager, true, "Clerk"}, "Boss", false},
        {"administrator", {true, true, slAdmin, true, "Boss"}, "Clerk", true},
    };
    for (const Case& c : cases) EXPECT_EQ(MayChangeRow(c.state, c.row), c.mayChange) << c.name;
}

TEST(CommandRulesTest, TheStateIsReadFromTheSettings) {
    TConfig config;
    config.Security = true;
    config.AdminLoggedIn = false;
    config.SecurityLevel = slManager;
    config.LoginID = "12";
    config.LoginName = "Clerk";
    EXPECT_EQ(SecurityStateOf(config), (SecurityState{true, false, slManager, true, "Clerk"}));
    config.LoginID.clear();
    // Logged in is taken from LoginID alone: clearing it counts as logged out even though
    // LoginName is still set.
    EXPECT_FALSE(SecurityStateOf(config).LoggedIn);
}
