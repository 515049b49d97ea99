/*
 * Checks the main window's ribbon against a table written as the user reads it: tabs, groups,
 * buttons, captions, hints, shortcuts and order. It also checks which commands are enabled, first
 * by whether the command has its window and then by the security state in the configuration.
 * UpdateSecurityControls must be called after changing that state. The remaining tests drive the
 * Exit command and Ctrl+F through real key and mouse events on a shown, active window. Each
 * fixture sets up test services and scripted prompts, so no real dialog opens.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "TestServices.h"
#include "app/fMain.h"
#include "data/Schema.h"
#include "security/CommandRules.h"
#include "settings/Config.h"
#include "widgets/Ribbon.h"
#include "widgets/RibbonButton.h"
#include "widgets/RibbonGroup.h"
#include "widgets/RibbonTab.h"

namespace {
struct Command {
    QString name, caption, hint;
    // An empty shortcut means the command has none.
    QKeySequence shortcut;
};

struct Group {
    QString title;
    QList<Command> commands;
};

struct Tab {
    QString title;
    QList<Group> groups;
};

// The ribbon as the user sees it, in order (made after the application: the platform's keys).
QList<Tab> expectedRibbon() {
    return {
        {"File",
         {{"Save", {{"btnSaveHTML", "&Save as HTML", "Save current calendar in HTML format", {}}}},
          {"Print",
           {{"btnPreview", "Pre&view", "Print preview current calendar", {}},
            {"btnPrint", "&Print", "Print current calendar", QKeySequence::Print}}},
          {"Exit", {{"btnExit", "E&xit", "Close the program", QKeySequence("Ctrl+Q")}}}}},
        {"Home",
         {{"Schedule",
           {{"btnEmployeeView", "&Employees", "View daily calendar", {}},
            {"btnResourceView", "Resources", "View resource calendar", {}}}},
          {"Board", {{"btnRefresh", "&Refresh", "Reload the board from the database", QKeySequence("F5")}}},
          {"Help", {{"btnHelp", "&Help", "Help options", QKeySequence::HelpContents}}}}},
        {"View", {{"Filters", {}}, {"Appearance", {}}}},
        {"Tools",
         {{"Security",
           {{"btnLogin", "&Login", "Login or logoff", {}},
            {"btnChangePassword", "&Change Password", "Change password", {}}}},
          {"Settings", {{"btnOptions", "&Options", "Program settings", {}}}},
          {"Data", {{"btnDataManager", "&Data Manager", "Manage data", {}}}},
          {"Reports", {{"btnReports", "&Reports", "Run reports", {}}}},
          {"Messages",
           {{"btnMessages", "&Messages", "Show messages", {}},
            {"btnSendMessage", "&Send Message", "Send a message", {}}}}}},
    };
}

// Commands whose windows this program has today, and those of them that security off leaves enabled.
const QStringList WithWindow = {"btnSaveHTML",     "btnPreview", "btnPrint",          "btnExit",     "btnEmployeeView",
                                "btnResourceView", "btnRefresh", "btnHelp",           "btnOptions",  "btnDataManager",
                                "btnReports",      "btnLogin",   "btnChangePassword", "btnMessages", "btnSendMessage"};
// These are the commands of WithWindow minus login, change password, messages and send message;
// with security off, those four stay disabled even though they have windows.
const QStringList Working = {"btnSaveHTML",     "btnPreview",      "btnPrint",   "btnExit",
                             "btnEmployeeView", "btnResourceView", "btnRefresh", "btnHelp",
                             "btnOptions",      "btnDataManager",  "btnReports"};

// Names come in the form's command order, so comparisons with these lists check order as well as
// membership.
QStringList enabledCommands(const TForm1& form) {
    QStringList names;
    for (const QString& name : form.commandNames())
        if (form.action(name)->isEnabled()) names << name;
    return names;
}
}  // namespace

class MainRibbonTest : public ::testing::Test {
protected:
    ScopedServices services;
    ScopedPrompts prompts;
};

TEST_F(MainRibbonTest, TabsGroupsCommandsCaptionsHintsAndOrder) {
    TForm1 form;
    const QList<Tab> ExpectedRibbon = expectedRibbon();
    const QList<RibbonTab*> tabs = form.ribbon->tabs();
    // Stopping here keeps the loop from indexing past the shorter of the two lists.
    ASSERT_EQ(tabs.size(), ExpectedRibbon.size());
    EXPECT_EQ(form.ribbon->currentTabName(), "tabHome");
    QStringList order;
    for (int t = 0; t < tabs.size(); ++t) {
        const Tab& tab = ExpectedRibbon[t];
        EXPECT_EQ(tabs[t]->title(), tab.title);
        const QList<RibbonGroup*> groups = tabs[t]->groups();
        ASSERT_EQ(groups.size(), tab.groups.size()) << tab.title.toStdString();
        for (int g = 0; g < groups.size(); ++g) {
            const Group& group = tab.groups[g];
            SCOPED_TRACE(group.title.toStdString());
            EXPECT_EQ(groups[g]->caption(), group.title);
            const QList<QToolButton*> buttons = groups[g]->buttons();
            ASSERT_EQ(buttons.size(), group.commands.size());
            for (int b = 0; b < buttons.size(); ++b) {
                const Command& c = group.commands[b];
                SCOPED_TRACE(c.name.toStdString());
                order << c.name;
                QAction* action = form.action(c.name);
                ASSERT_NE(action, nullptr);
                EXPECT_EQ(buttons[b]->defaultAction(), action);
                EXPECT_EQ(buttons[b]->objectName(), c.name);
                EXPECT_EQ(buttons[b]->text(), c.caption);
                EXPECT_EQ(action->shortcut(), c.shortcut);
                EXPECT_FALSE(action->icon().isNull());
                // Every command in the table is in WithWindow, so with the table as it stands, no
                // hint takes the suffix.
                QString hint = WithWindow.contains(c.name) ? c.hint : c.hint + " (not available yet)";
                // A greyed command says why after what it does.
                if (const QString why = GreyedReason(c.name, SecurityStateOf(form.Config())); !why.isEmpty())
                    hint += "\n" + why;
                EXPECT_EQ(buttons[b]->toolTip(), hint);
                EXPECT_EQ(action->statusTip(), hint);
                // What pops up names the shortcut after the hint.
                const QString shown =
                    c.shortcut.isEmpty() ? hint : hint + " (" + c.shortcut.toString(QKeySequence::NativeText) + ")";
                // For example, the Refresh button pops up "Reload the board from the database
                // (F5)"; a command with no shortcut shows only its hint.
                EXPECT_EQ(static_cast<RibbonButton*>(buttons[b])->shownHint(), shown);
            }
        }
    }
    // The command list's order is the ribbon's reading order: tab by tab, group by group, left to
    // right.
    EXPECT_EQ(form.commandNames(), order);
    EXPECT_EQ(form.findChild<QLabel*>("lblEmployee")->text(), "Employee:");
    EXPECT_EQ(form.findChild<QLabel*>("lblStyle")->text(), "Style:");
    EXPECT_EQ(form.cboStyle->toolTip(), "Change style");
    EXPECT_TRUE(form.cboEmployee->toolTip().isEmpty());

    // The log-in command changes its caption and hint as the user logs in and out.
    form.action("btnLogin")->setText("&Logout");
    form.action("btnLogin")->setToolTip("Logout");
    EXPECT_EQ(form.findChild<QToolButton*>("btnLogin")->text(), "&Logout");
    EXPECT_EQ(form.findChild<QToolButton*>("btnLogin")->toolTip(), "Logout");
}

TEST_F(MainRibbonTest, OnlyCommandsWithTheirWindowAreEnabledAndSecurityDecidesTheRest) {
    TForm1 form;
    // With security off, exactly the commands in Working start enabled.
    EXPECT_EQ(enabledCommands(form), Working);
    EXPECT_TRUE(form.action("btnEmployeeView")->isChecked());

    // A window that lands is connected and marked available; from then on the security state rules.
    for (const char* name : {"btnOptions", "btnLogin", "btnMessages", "btnReports"}) form.setCommandAvailable(name);
    EXPECT_EQ(form.action("btnOptions")->toolTip(), "Program settings");
    EXPECT_EQ(enabledCommands(form),
              (QStringList{"btnSaveHTML", "btnPreview", "btnPrint", "btnExit", "btnEmployeeView", "btnResourceView",
                           "btnRefresh", "btnHelp", "btnOptions", "btnDataManager", "btnReports"}));

    TConfig& config = form.Config();
    config.Security = true;
    config.AdminLoggedIn = false;
    // Security on and no one logged in: Options and Data Manager go grey, Login becomes enabled,
    // and Reports stays enabled.
    form.UpdateSecurityControls();
    EXPECT_EQ(enabledCommands(form),
              (QStringList{"btnSaveHTML", "btnPreview", "btnPrint", "btnExit", "btnEmployeeView", "btnResourceView",
                           "btnRefresh", "btnHelp", "btnLogin", "btnReports"}));
    // A login ID enables the message commands. Options still needs an administrator, and its
    // tooltip gains the reason on a second line.
    config.LoginID = "7";
    form.UpdateSecurityControls();
    EXPECT_TRUE(form.action("btnMessages")->isEnabled());
    EXPECT_FALSE(form.action("btnOptions")->isEnabled());
    EXPECT_FALSE(form.findChild<QToolButton*>("btnOptions")->isEnabled());
    EXPECT_EQ(form.findChild<QToolButton*>("btnOptions")->toolTip(),
              "Program settings\nLog in as an administrator to change options");
    config.AdminLoggedIn = true;
    // An administrator login enables Options again and removes the reason from the hint.
    form.UpdateSecurityControls();
    EXPECT_TRUE(form.findChild<QToolButton*>("btnOptions")->isEnabled());
    EXPECT_EQ(form.findChild<QToolButton*>("btnOptions")->toolTip(), "Program settings");
    // Changing the security state must not raise any message box.
    EXPECT_EQ(prompts->messageCount(), 0);
}

TEST_F(MainRibbonTest, ACommandMadeAvailableFollowsTheSecuritySettingAtOnce) {
    CreateDatabaseFile(services.system().app + "/presenzo.mdb");  // makes the program's folder the data folder
    writeIni(services.system().app + "/Presenzo.ini", {{"Options", "Security", "1"}});
    TForm1 form;
    ASSERT_TRUE(form.Config().Security);
    // The Security flag comes from the ini file at construction; marking a command available
    // applies it at once, without an UpdateSecurityControls call.
    form.setCommandAvailable("btnLogin");
    form.setCommandAvailable("btnOptions");
    EXPECT_TRUE(form.action("btnLogin")->isEnabled());
    EXPECT_FALSE(form.action("btnOptions")->isEnabled());
    EXPECT_EQ(form.action("btnOptions")->toolTip(), "Program settings\nLog in as an administrator to change options");
}

TEST_F(MainRibbonTest, ExitAndItsShortcutCloseTheWindow) {
    for (bool byKey : {false, true}) {
        // A new window is made for each round, because the first round closes its window.
        TForm1 form;
        form.show();
        // The key click only reaches the shortcut once the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        if (byKey)
            QTest::keyClick(&form, Qt::Key_Q, Qt::ControlModifier);
        else
            QTest::mouseClick(form.findChild<QToolButton*>("btnExit"), Qt::LeftButton);
        EXPECT_FALSE(form.isVisible()) << byKey;
    }
}

TEST_F(MainRibbonTest, CtrlFGoesToTheFinderFromAnyTab) {
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.cboEmployee->setEditText("Anna");
    ASSERT_EQ(form.ribbon->currentTabName(), "tabHome");
    // Ctrl+F works from the Home tab too: it switches to the View tab and focuses the finder.
    QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(form.ribbon->currentTabName(), "tabView");
    EXPECT_TRUE(form.cboEmployee->lineEdit()->hasFocus());
    // The existing text is selected, so typing replaces it.
    EXPECT_EQ(form.cboEmployee->lineEdit()->selectedText(), "Anna");
    EXPECT_EQ(form.cboEmployee->lineEdit()->placeholderText(), "Find (Ctrl+F)");
}
