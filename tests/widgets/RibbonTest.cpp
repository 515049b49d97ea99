/*
 * Builds a ribbon from a table of tabs, groups and buttons and checks that order, names, captions
 * and tips survive. It also checks that groups sit side by side with centred captions and
 * separators, and that switching tabs by name or by click shows one page and signals it. An
 * exclusive pair must keep one button down, and accelerators must reach only buttons on the
 * visible page. The fixture builds the same table before every test; the last tests build their
 * own ribbon or drive a lone RibbonButton through a QAction.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "widgets/Icons.h"
#include "widgets/Ribbon.h"
#include "widgets/RibbonButton.h"
#include "widgets/RibbonGroup.h"
#include "widgets/RibbonTab.h"

namespace {

// One button of the table: tab and group hold the object names used to find or create its parents,
// and icon is a name passed to the icon function.
struct ButtonRow {
    const char* tab;
    const char* group;
    const char* name;
    const char* caption;
    const char* hint;
    const char* icon;
};

// The File, Home and Tools tabs as the main window lays them out.
const ButtonRow kButtons[] = {
    {"tabFile", "grpSave", "btnSaveHTML", "&Save as HTML", "Save current calendar in HTML format", "save-html"},
    {"tabFile", "grpPrint", "btnPreview", "Pre&view", "Print preview current calendar", "preview"},
    {"tabFile", "grpPrint", "btnPrint", "&Print", "Print current calendar", "print"},
    {"tabHome", "grpSchedule", "btnEmployeeView", "&Employees", "View daily calendar", "employees"},
    {"tabHome", "grpSchedule", "btnResourceView", "Resources", "View resource calendar", "resources"},
    {"tabHome", "grpBoard", "btnRefresh", "&Refresh", "Save current calendar in HTML format", "refresh"},
    {"tabHome", "grpHelp", "btnHelp", "&Help", "Help options", "help"},
    {"tabTools", "grpSecurity", "btnLogin", "&Login", "Login or logoff", "login"},
    {"tabTools", "grpSecurity", "btnChangePassword", "&Change Password", "Change password", "change-password"},
    {"tabTools", "grpSettings", "btnOptions", "&Options", "Program settings", "options"},
};

// Tab object names with their titles, in the order the tab bar must show them.
const std::pair<const char*, const char*> kTabs[] = {{"tabFile", "File"}, {"tabHome", "Home"}, {"tabTools", "Tools"}};

// Drops the three-letter prefix of a group name to form its caption, so "grpSave" gives "Save".
QString captionOf(const char* group) { return QString(group).mid(3); }

// Builds the table into a ribbon, adding tabs and groups the first time each is named.
void build(Ribbon& ribbon) {
    // All tabs are added first because the loop below looks each one up by name and uses it
    // straight away.
    for (const auto& [name, title] : kTabs) ribbon.addTab(name, title);
    for (const ButtonRow& row : kButtons) {
        RibbonTab* tab = ribbon.tab(row.tab);
        RibbonGroup* group = tab->group(row.group);
        // A group is created the first time a row names it and is reused afterwards, so each
        // group's rows must be adjacent for the walk in the first test to match the table row for
        // row.
        if (!group) group = tab->addGroup(row.group, captionOf(row.group));
        group->addButton(row.name, row.caption, row.hint, presenzoIcon(row.icon));
    }
}

class RibbonTest : public ::testing::Test {
protected:
    void SetUp() override {
        build(ribbon);
        // At 900 px wide every page's groups fit; the height is the ribbon's own preferred height.
        ribbon.resize(900, ribbon.sizeHint().height());
    }
    void showRibbon() {
        ribbon.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ribbon));
    }

    // Each test gets a freshly built ribbon, since the fixture is constructed anew for every test.
    Ribbon ribbon;
};

TEST_F(RibbonTest, TabsGroupsAndButtonsKeepTheirOrderNamesAndTexts) {
    QStringList tabNames, tabTitles, barTexts;
    for (RibbonTab* tab : ribbon.tabs()) tabNames << tab->objectName(), tabTitles << tab->title();
    for (int i = 0; i < ribbon.tabBar()->count(); ++i) barTexts << ribbon.tabBar()->tabText(i);
    EXPECT_EQ(tabNames, QStringList({"tabFile", "tabHome", "tabTools"}));
    EXPECT_EQ(tabTitles, QStringList({"File", "Home", "Tools"}));
    EXPECT_EQ(barTexts, tabTitles);

    // Walking tabs, groups and buttons in order gives back the table row for row.
    int index = 0;
    for (RibbonTab* tab : ribbon.tabs()) {
        for (RibbonGroup* group : tab->groups()) {
            for (QToolButton* button : group->buttons()) {
                // Checked before indexing, so extra buttons stop the test instead of reading past
                // the table.
                ASSERT_LT(index, int(std::size(kButtons)));
                const ButtonRow& row = kButtons[index++];
                SCOPED_TRACE(row.name);
                EXPECT_EQ(tab->objectName(), row.tab);
                EXPECT_EQ(group->objectName(), row.group);
                EXPECT_EQ(group->caption(), captionOf(row.group));
                EXPECT_EQ(button->objectName(), row.name);
                EXPECT_EQ(button->text(), row.caption);
                EXPECT_EQ(button->toolTip(), row.hint);
                EXPECT_EQ(button->statusTip(), row.hint);
                EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
                EXPECT_EQ(button->iconSize(), QSize(32, 32));
                EXPECT_FALSE(button->icon().isNull());
                // A lookup by object name from the ribbon reaches the same button, which requires
                // names to be unique across all tabs.
                EXPECT_EQ(ribbon.findChild<QToolButton*>(row.name), button);
            }
        }
    }
    // An equal count rules out buttons missing from the ribbon, which the loop alone would not
    // notice.
    EXPECT_EQ(index, int(std::size(kButtons)));
}

TEST_F(RibbonTest, GroupsStandSideBySideWithCaptionsCentredUnderneathAndLinesBetween) {
    showRibbon();
    ribbon.setCurrentTab("tabHome");
    const QList<RibbonGroup*> groups = ribbon.tab("tabHome")->groups();
    ASSERT_EQ(groups.size(), 3);
    // Three groups need two separator frames, one between each neighbouring pair.
    EXPECT_EQ(ribbon.tab("tabHome")->findChildren<QFrame*>("ribbonSeparator").size(), 2);

    for (int i = 0; i < groups.size(); ++i) {
        const RibbonGroup* group = groups[i];
        if (i > 0) {
            // Each group starts at or after the previous group's right edge, so groups never
            // overlap.
            EXPECT_GE(group->x(), groups[i - 1]->geometry().right());
        }
        const auto* caption = group->findChild<QLabel*>("ribbonGroupCaption");
        ASSERT_NE(caption, nullptr);
        // The caption's centre may sit at most 2 px off the group's centre, which allows for
        // integer rounding.
        EXPECT_NEAR(caption->geometry().center().x(), group->rect().center().x(), 2);
        for (const QToolButton* button : group->buttons()) {
            EXPECT_LE(button->geometry().bottom(), caption->geometry().top());
            // A button must be tall enough for a 32 px icon plus one line of its font.
            EXPECT_GE(button->height(), 32 + button->fontMetrics().height());
        }
    }
}

TEST_F(RibbonTest, SetCurrentTabShowsTheNamedPageAndIgnoresUnknownNames) {
    showRibbon();
    EXPECT_EQ(ribbon.currentTabName(), "tabFile");
    // The spy starts after the initial state, so it counts only the changes made below.
    QSignalSpy changed(&ribbon, &Ribbon::currentTabChanged);

    EXPECT_TRUE(ribbon.setCurrentTab("tabTools"));
    EXPECT_EQ(ribbon.currentTabName(), "tabTools");
    EXPECT_EQ(ribbon.tabBar()->currentIndex(), 2);
    EXPECT_TRUE(ribbon.tab("tabTools")->isVisible());
    EXPECT_FALSE(ribbon.tab("tabFile")->isVisible());
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toString(), "tabTools");

    // An unknown name returns false, keeps the current tab and emits nothing, so the count stays
    // at one.
    EXPECT_FALSE(ribbon.setCurrentTab("tabNowhere"));
    EXPECT_EQ(ribbon.currentTabName(), "tabTools");
    EXPECT_EQ(changed.size(), 1);

    // Clicking a tab title shows its page too.
    const QRect homeTitle = ribbon.tabBar()->tabRect(1);
    // Clicking the centre of the second title switches pages through the tab bar itself, without
    // calling setCurrentTab.
    QTest::mouseClick(ribbon.tabBar(), Qt::LeftButton, {}, homeTitle.center());
    EXPECT_EQ(ribbon.currentTabName(), "tabHome");
    EXPECT_TRUE(ribbon.findChild<QToolButton*>("btnRefresh")->isVisible());
}

TEST_F(RibbonTest, ExclusivePairKeepsExactlyOneDownAndReportsEveryClick) {
    showRibbon();
    ribbon.setCurrentTab("tabHome");
    auto* employees = ribbon.findChild<QToolButton*>("btnEmployeeView");
    auto* resources = ribbon.findChild<QToolButton*>("btnResourceView");
    // makeExclusive returns the group it creates and leaves the first listed button checked.
    QButtonGroup* pair = ribbon.tab("tabHome")->group("grpSchedule")->makeExclusive({employees, resources});
    ASSERT_NE(pair, nullptr);
    EXPECT_TRUE(employees->isChecked());
    EXPECT_FALSE(resources->isChecked());

    QSignalSpy employeeClicks(employees, &QToolButton::clicked);
    QSignalSpy resourceClicks(resources, &QToolButton::clicked);
    struct Step {
        QToolButton* clicked;
        bool employeesDown;
        int employeeClicks, resourceClicks;
    };
    const Step steps[] = {
        {resources, false, 0, 1},
        {resources, false, 0, 2},  // the one already down stays down and still reports the click
        {employees, true, 1, 2},
        {employees, true, 2, 2},
    };
    for (const Step& step : steps) {
        QTest::mouseClick(step.clicked, Qt::LeftButton);
        EXPECT_EQ(employees->isChecked(), step.employeesDown);
        EXPECT_EQ(resources->isChecked(), !step.employeesDown);
        EXPECT_EQ(employeeClicks.size(), step.employeeClicks);
        EXPECT_EQ(resourceClicks.size(), step.resourceClicks);
    }
}

TEST_F(RibbonTest, AcceleratorInTheCaptionClicksTheButton) {
    showRibbon();
    // Key shortcuts reach only an active window, so the test waits for activation first.
    ribbon.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ribbon));
    ribbon.setCurrentTab("tabTools");
    QSignalSpy options(ribbon.findChild<QToolButton*>("btnOptions"), &QToolButton::clicked);
    QSignalSpy print(ribbon.findChild<QToolButton*>("btnPrint"), &QToolButton::clicked);

    // An accelerator "animates" the click, so the signal comes a moment later.
    QTest::keyClick(&ribbon, Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return options.size() == 1; }));
    // Buttons on pages not shown do not answer their accelerators.
    QTest::keyClick(&ribbon, Qt::Key_P, Qt::AltModifier);
    // Waits long enough for an animated click to land, so a zero count really means Print ignored
    // Alt+P.
    QTest::qWait(300);
    EXPECT_EQ(print.size(), 0);
}

TEST(RibbonGroupRows, LabelledWidgetsStackThreeToAColumnAfterTheButtons) {
    Ribbon ribbon;
    RibbonGroup* group = ribbon.addTab("tabView", "View")->addGroup("grpFilters", "Filters");
    group->addButton("btnFind", "&Find", "Find", presenzoIcon("find"));
    QList<QComboBox*> boxes;
    QList<QLabel*> labels;
    const char* names[] = {"cboEmployee", "cboStyle", "edtThird", "cboFourth"};
    for (const char* name : names) {
        auto* box = new QComboBox;
        box->setObjectName(name);
        boxes << box;
        // The label text is the widget name without its three-letter prefix plus a colon, so
        // "cboEmployee" gives "Employee:"; only the second widget gets a hint.
        labels << group->addLabeledWidget(QString(name).mid(3) + ":", box, name == names[1] ? "Change style" : "");
    }
    ribbon.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ribbon));

    EXPECT_EQ(labels[0]->objectName(), "lblEmployee");
    EXPECT_EQ(labels[1]->objectName(), "lblStyle");
    EXPECT_EQ(labels[0]->text(), "Employee:");
    EXPECT_EQ(labels[0]->buddy(), boxes[0]);
    EXPECT_EQ(ribbon.findChild<QComboBox*>("cboStyle"), boxes[1]);
    EXPECT_EQ(boxes[1]->toolTip(), "Change style");
    EXPECT_EQ(labels[1]->statusTip(), "Change style");
    EXPECT_TRUE(boxes[0]->toolTip().isEmpty());

    // Maps a widget's top-left corner into group coordinates, because labels and boxes may sit
    // inside nested layouts.
    auto at = [&](QWidget* w) { return w->mapTo(group, QPoint(0, 0)); };
    const int buttonRight = group->buttons()[0]->geometry().right();
    // The first three rows sit right of the button, each box right of its label and each row below
    // the one before it.
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(at(labels[i]).x(), buttonRight);
        EXPECT_GT(at(boxes[i]).x(), at(labels[i]).x());
        if (i > 0) {
            EXPECT_GT(at(boxes[i]).y(), at(boxes[i - 1]).y());
        }
    }
    // The fourth row opens a new column to the right, centred in the height like the first column.
    EXPECT_GT(at(labels[3]).x(), at(boxes[0]).x() + boxes[0]->width());
    // The lone fourth row is centred at the column's middle, which in the first column is the
    // centre of the second row; 2 px of slack is allowed.
    EXPECT_NEAR(at(boxes[3]).y() + boxes[3]->height() / 2, at(boxes[1]).y() + boxes[1]->height() / 2, 2);
}

}  // namespace

// Enter on a focused command runs it, as Space does; a greyed one stays still.
TEST(RibbonButtonTest, EnterOnTheFocusedCommandRunsIt) {
    QWidget window;
    QAction action("Refresh");
    int runs = 0;
    QObject::connect(&action, &QAction::triggered, [&] { ++runs; });
    auto* button = new RibbonButton(&window);
    button->showAction(&action);
    window.show();
    button->setFocus();
    // Return, keypad Enter and Space each trigger the action once, giving three runs.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) QTest::keyClick(button, key);
    EXPECT_EQ(runs, 3);
    action.setEnabled(false);
    // Once the action is disabled, a key press must not trigger it, so the count stays at three.
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(runs, 3);
}
