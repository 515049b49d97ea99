/*
 * Drives the reports window and the sort-field dialog through real widget clicks on the test's own
 * database. It checks captions, rights, the report tree read from the reports folder, the filter
 * tree for each report query, date presets, sorting and the messages for missing things. The
 * fixture adds employees, resources and one morning of intervals, and writes templates into a
 * Reports folder. A run's rows are read back from the PDF that the e-mail command hands to the
 * launcher. Messages are read from scripted, which is told how many to expect before each action,
 * and the designer and printer hooks are replaced and reset.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "ReportsFixture.h"
#include "reports/ui/ReportRun.h"
#include "reports/ui/fFieldsDialog.h"
#include "reports/ui/fReports.h"

namespace {

class ReportsWindowTest : public ReportsTest {
protected:
    // Each employee's interval starts at minute id past eight, so the three starts differ, and all
    // intervals lie on 10 March 2026, which the date tests rely on.
    void SetUp() override {
        ReportsTest::SetUp();
        ann = addEmployee("Ann Baker");
        bob = addEmployee("Bob Chen");
        cleo = addEmployee("Cleo Diaz");
        van = addResource("Van");
        room = addResource("Meeting room");
        // These two are inserted without intervals; the filter tree later lists only Ann, Bob and
        // Cleo, so these two names are left out of it.
        exec("INSERT INTO employees (employee_name) VALUES ('Administrator')");
        exec("INSERT INTO employees (employee_name) VALUES ('Manager')");
        const QDate day(2026, 3, 10);
        // QTime(8, int(id)) is valid only while each id is below 60.
        for (qint64 id : {ann, bob, cleo})
            addInterval(id, QDateTime(day, QTime(8, int(id))), QDateTime(day, QTime(12, 0)));
        reports = dataFolder() + "Reports/";
        QDir().mkpath(reports);
        config->ReportsPath = reports;
        config->AppPath = dataFolder();
        // A joined query with its own ORDER BY time_in; its path is kept so a test can delete the
        // file after selecting it.
        audit =
            writeReport("Time audit.fr3",
                        "select employees.employee_name, time_audit.time_in from time_audit inner join employees on "
                        "employees.id = time_audit.employee_id order by time_in",
                        {"[frxDBDataset1.\"employee_name\"]"});
        writeReport("Employees.fr3", "select employee_name, date_back from employees",
                    {"[frxDBDataset1.\"employee_name\"]"});
        writeReport("Fleet.fr3", "select resource_name from resources", {"[frxDBDataset1.\"resource_name\"]"});
        writeReport("Logins.fr3", "select login_name from users", {"[frxDBDataset1.\"login_name\"]"});
        // rates.fr3 and Rates.fr3 differ only in case, and staff.fr3.bak ends in another
        // extension; the tree test expects one "Rates" entry and a "staff.fr3" entry.
        writeReport("rates.fr3", "select 1", {"x"});
        writeReport("Rates.fr3", "select 1", {"x"});
        writeReport("staff.fr3.bak", "select 1", {"x"});
        // Empty is a folder without templates, while Monthly holds one, so the tree gets both
        // kinds of folder.
        QDir().mkpath(reports + "Empty");
        QDir().mkpath(reports + "Monthly");
        writeReport("Monthly/Messages.fr3", "select subject from messages", {"[frxDBDataset1.\"subject\"]"});
    }
    // The window goes before the base tear-down, and the designer hook is cleared so that a lambda
    // capturing a finished test's locals is not kept.
    void TearDown() override {
        window.reset();
        TfrmReports::SetDesigner(nullptr);
        ReportsTest::TearDown();
    }

    // Returns the full path so a test can later delete or rewrite the file.
    QString writeReport(const QString& name, const QString& sql, const QStringList& master) {
        const QString path = reports + name;
        WriteTemplate(path, {{{"SQL", sql}}, {}, master});
        return path;
    }

    // Each call replaces the previous window, so a test can change config and open again, as the
    // rights test does.
    TfrmReports& open() {
        window = std::make_unique<TfrmReports>(*config, *dm);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }

    // Walks down from the first top-level item by caption. When several children share a caption
    // the last one is taken, and a step that finds nothing makes the result nullptr.
    QTreeWidgetItem* entry(const QStringList& captions) {
        QTreeWidgetItem* item = window->tvReports->topLevelItem(0);
        for (const QString& caption : captions) {
            QTreeWidgetItem* child = nullptr;
            for (int i = 0; item && i < item->childCount(); ++i)
                if (item->child(i)->text(0) == caption) child = item->child(i);
            item = child;
        }
        return item;
    }

    // Scrolling first gives the item an on-screen rectangle, so the click at its centre lands on
    // it.
    void click(QTreeWidget* tree, QTreeWidgetItem* item, Qt::KeyboardModifiers modifiers = {}) {
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers, tree->visualItemRect(item).center());
    }

    // Only the direct parent is expanded, which reaches the one-level folders used here.
    void select(const QStringList& captions) {
        QTreeWidgetItem* item = entry(captions);
        ASSERT_NE(item, nullptr) << captions.join('/').toStdString();
        if (item->parent()) item->parent()->setExpanded(true);
        click(window->tvReports, item);
    }

    QStringList children(QTreeWidgetItem* item) {
        QStringList names;
        for (int i = 0; item && i < item->childCount(); ++i) names << item->child(i)->text(0);
        return names;
    }

    QToolButton* button(const char* name) { return window->findChild<QToolButton*>(name); }

    // The rows of the PDF that the e-mail command attaches.
    QString emailed() {
        // The record is cleared first, so an empty record afterwards means nothing was handed over
        // (for example after a date warning), and the result is then empty. The third value of the
        // last hand-over is read as the PDF path.
        services.launcher().handedOver.clear();
        QTest::mouseClick(button("btnEmailReport"), Qt::LeftButton);
        if (services.launcher().handedOver.isEmpty()) return {};
        return PdfText(services.launcher().handedOver.last().value(2));
    }

    QString reports, audit;
    qint64 ann = 0, bob = 0, cleo = 0, van = 0, room = 0;
    std::unique_ptr<TfrmReports> window;
};

// Each command is a named action plus a tool button of the same name whose default action it is,
// so clicking button(name) in later tests triggers that action.
TEST_F(ReportsWindowTest, CommandsCaptionsAndHints) {
    open();
    EXPECT_EQ(window->windowTitle(), "Event Reporting");
    const std::tuple<const char*, const char*, const char*> commands[] = {
        {"btnPrintSetup", "Print &Setup", "Setup printer"},
        {"btnPrintReport", "&Print Report", "Print invoice"},
        {"btnPreviewReport", "P&review Report", "Preview invoice"},
        {"btnEmailReport", "Email Report", "Email current report as PDF attachement"},
        {"btnRefreshReportlist", "&Refresh Report List", "Refresh the report list"},
        {"btnNewReport", "&New Report", "Create new custom report"},
        {"btnEditReport", "&Edit Report", "Edit custom report"},
        {"AdvGlowButton1", "&Help", "Help options"},
    };
    for (const auto& [name, caption, hint] : commands) {
        QAction* action = window->findChild<QAction*>(name);
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(action->text(), caption);
        EXPECT_EQ(action->toolTip(), hint);
        ASSERT_NE(button(name), nullptr) << name;
        EXPECT_EQ(button(name)->defaultAction(), action);
    }
    QStringList help;
    for (QAction* a : button("AdvGlowButton1")->menu()->actions()) help << a->text();
    EXPECT_EQ(help, (QStringList{"&Reporting", "Getting &Started with Custom Reporting", "&Custom reporting",
                                 "Report &Designer"}));
    EXPECT_EQ(window->findChild<QGroupBox*>("grpFilters")->title(), "Filters");
    QStringList presets;
    for (int i = 0; i < window->cboDateFilterType->count(); ++i) presets << window->cboDateFilterType->itemText(i);
    EXPECT_EQ(presets, (QStringList{"Today", "This Week", "This Month", "This Year", "Yesterday", "Last Week",
                                    "Last Month", "Last Year"}));
    EXPECT_TRUE(window->edtSortBy->isReadOnly());
    EXPECT_EQ(window->btnSetSort->text(), "...");
    EXPECT_EQ(window->btnSetSort->toolTip(), "Browse for picture");
    // Both dates start at today's date from the test clock.
    EXPECT_EQ(window->dedtFrom->date(), services.clock().now.date());
    EXPECT_EQ(window->dedtTo->date(), services.clock().now.date());
    EXPECT_EQ(window->tvFilters->selectionMode(), QAbstractItemView::ExtendedSelection);
}

// With security off everyone may create and edit, and with it on only a logged-in admin may; a
// fresh window is opened per case after config has been changed.
TEST_F(ReportsWindowTest, NewAndEditNeedTheRight) {
    struct Case {
        bool security, admin, enabled;
    } cases[] = {{false, false, true}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        config->Security = c.security;
        config->AdminLoggedIn = c.admin;
        open();
        EXPECT_EQ(window->btnNewReport->isEnabled(), c.enabled) << c.security << c.admin;
        EXPECT_EQ(window->btnEditReport->isEnabled(), c.enabled) << c.security << c.admin;
    }
}

// Captions drop the last extension, so staff.fr3.bak shows as "staff.fr3". The two rates files
// give one "Rates", and names sort regardless of case with folders among files. The root is
// expanded and its tooltip is the folder path without the trailing slash.
TEST_F(ReportsWindowTest, TheTreeFollowsTheNameRules) {
    open();
    ASSERT_EQ(window->tvReports->topLevelItemCount(), 1);
    QTreeWidgetItem* root = window->tvReports->topLevelItem(0);
    EXPECT_EQ(root->text(0), "Reports");
    EXPECT_EQ(root->toolTip(0), dataFolder() + "Reports");
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(children(root),
              (QStringList{"Employees", "Empty", "Fleet", "Logins", "Monthly", "Rates", "staff.fr3", "Time audit"}));
    EXPECT_EQ(children(entry({"Monthly"})), QStringList{"Messages"});
    EXPECT_FALSE(entry({"Monthly"})->isExpanded());
}

// A selected entry's file is its folder plus caption plus ".fr3", so the "staff.fr3" entry warns
// about staff.fr3.fr3 as soon as it is selected. A folder warns only when a command runs on it.
TEST_F(ReportsWindowTest, WhatIsMissingIsNamed) {
    open();
    scripted->expectMessages(1);
    select({"staff.fr3"});
    ASSERT_GE(scripted->messageCount(), 1);
    EXPECT_EQ(scripted->messages().first(), "Warning|Missing report file: " + reports + "staff.fr3.fr3.");

    scripted->shown.clear();
    select({"Empty"});
    EXPECT_TRUE(scripted->shown.isEmpty()) << "selecting a folder changes nothing";
    scripted->expectMessages(1);
    QTest::mouseClick(button("btnPrintReport"), Qt::LeftButton);
    EXPECT_EQ(scripted->messages(), QStringList{"Warning|Missing report file: " + reports + "Empty.fr3."});

    scripted->shown.clear();
    // With nothing selected, and later with only the root selected, the commands give an error
    // shown with a warning icon.
    window->tvReports->clearSelection();
    scripted->expectMessages(1);
    QTest::mouseClick(button("btnPreviewReport"), Qt::LeftButton);
    ASSERT_EQ(scripted->messageCount(), 1);
    EXPECT_EQ(scripted->messages(), QStringList{"Error|You must select a report first."});
    EXPECT_EQ(scripted->lastMessage()->flags & mb::IconMask, mb::MB_ICONWARNING);

    scripted->shown.clear();
    click(window->tvReports, window->tvReports->topLevelItem(0));
    scripted->expectMessages(1);
    QTest::mouseClick(button("btnEmailReport"), Qt::LeftButton);
    EXPECT_EQ(scripted->messages(), QStringList{"Error|You must select a report first."});

    scripted->shown.clear();
    // The file is deleted after a successful selection, which shows the file is checked again when
    // the command runs.
    select({"Time audit"});
    QFile::remove(audit);
    scripted->expectMessages(1);
    QTest::mouseClick(button("btnPrintReport"), Qt::LeftButton);
    EXPECT_EQ(scripted->messages(), QStringList{"Warning|Missing report file: " + audit + "."});
}

// A missing folder gives one warning on opening and leaves the tree without a root; print and edit
// then report that there are no reports. Refreshing after the folder exists rebuilds the tree
// silently.
TEST_F(ReportsWindowTest, AMissingReportsFolderLeavesTheTreeEmpty) {
    config->ReportsPath = dataFolder() + "Nowhere/";
    scripted->expectMessages(1);
    open();
    EXPECT_EQ(scripted->messages(),
              QStringList{"Warning|The report folder: " + dataFolder() + "Nowhere/ does not exist."});
    EXPECT_EQ(window->tvReports->topLevelItemCount(), 0);
    scripted->shown.clear();
    scripted->expectMessages(1);
    QTest::mouseClick(button("btnPrintReport"), Qt::LeftButton);
    EXPECT_EQ(scripted->messages(), QStringList{"Warning|There are no reports to print."});
    scripted->shown.clear();
    scripted->expectMessages(1);
    window->EditReport();
    EXPECT_EQ(scripted->messages(), QStringList{"Warning|There are no reports to edit."});

    QDir().mkpath(dataFolder() + "Nowhere");
    WriteTemplate(dataFolder() + "Nowhere/Audit.fr3", {{{"SQL", "select 1"}}, {"x"}});
    scripted->shown.clear();
    QTest::mouseClick(button("btnRefreshReportlist"), Qt::LeftButton);
    EXPECT_TRUE(scripted->shown.isEmpty());
    EXPECT_EQ(children(window->tvReports->topLevelItem(0)), QStringList{"Audit"});
}

// The categories follow the tables named in the report's query: time_audit gives Employee and
// Resource, employees gives Employee, resources gives Resource, users gives none and messages
// gives Employee.
TEST_F(ReportsWindowTest, TheFilterTreeFollowsTheTablesOfTheQuery) {
    open();
    const std::pair<QStringList, QStringList> cases[] = {
        {{"Time audit"}, {"Employee", "Resource"}},
        {{"Employees"}, {"Employee"}},
        {{"Fleet"}, {"Resource"}},
        {{"Logins"}, {}},
        {{"Monthly", "Messages"}, {"Employee"}},
    };
    for (const auto& [report, categories] : cases) {
        select(report);
        ASSERT_EQ(window->tvFilters->topLevelItemCount(), 1);
        QTreeWidgetItem* root = window->tvFilters->topLevelItem(0);
        EXPECT_EQ(root->text(0), "Filters");
        EXPECT_TRUE(root->isExpanded());
        EXPECT_EQ(children(root), categories) << report.join('/').toStdString();
        for (int i = 0; i < root->childCount(); ++i) EXPECT_FALSE(root->child(i)->isExpanded());
    }
    select({"Time audit"});
    QTreeWidgetItem* root = window->tvFilters->topLevelItem(0);
    EXPECT_EQ(children(root->child(0)), (QStringList{"Ann Baker", "Bob Chen", "Cleo Diaz"}));
    TNameList resources;
    GetResourceList(*dm, resources);
    QStringList inStoreOrder;
    for (const NameListItem& r : resources) inStoreOrder << r.Name;
    // Resources are compared with GetResourceList's order rather than a fixed list, because the
    // tree keeps the store's order instead of sorting.
    EXPECT_EQ(children(root->child(1)), inStoreOrder) << "as the store lists them, unsorted";
    EXPECT_EQ(inStoreOrder.size(), 2);
    EXPECT_TRUE(scripted->shown.isEmpty());
}

TEST_F(ReportsWindowTest, TheSelectedPeopleAndTheDatesNarrowTheReport) {
    open();
    select({"Time audit"});
    QTreeWidgetItem* employees = window->tvFilters->topLevelItem(0)->child(0);
    employees->setExpanded(true);
    // Cleo is clicked first and Ann added with Ctrl, so the selection starts with Cleo.
    click(window->tvFilters, employees->child(2));
    click(window->tvFilters, employees->child(0), Qt::ControlModifier);
    EXPECT_EQ(window->SelectedFilterEntries().size(), 2);
    EXPECT_EQ(window->SelectedFilterEntries().first().Id, cleo) << "in the order they were selected";

    // The intervals are all on 10 March, so that day takes in Ann and Cleo but not the unselected
    // Bob, and 11 March takes in no one. A To date before From stops the run with a warning, and
    // nothing is e-mailed.
    window->dedtFrom->setDate(QDate(2026, 3, 10));
    window->dedtTo->setDate(QDate(2026, 3, 10));
    const QString text = emailed();
    EXPECT_TRUE(text.contains("Ann Baker")) << text.toStdString();
    EXPECT_TRUE(text.contains("Cleo Diaz"));
    EXPECT_FALSE(text.contains("Bob Chen"));
    EXPECT_TRUE(scripted->shown.isEmpty());

    window->dedtFrom->setDate(QDate(2026, 3, 11));
    window->dedtTo->setDate(QDate(2026, 3, 11));
    EXPECT_FALSE(emailed().contains("Ann Baker")) << "no intervals on that day";

    window->dedtTo->setDate(QDate(2026, 3, 9));
    scripted->expectMessages(1);
    EXPECT_EQ(emailed(), "");
    EXPECT_EQ(scripted->messages(), QStringList{"Warning|The From date should be earlier than the To date."});
}

// From Sunday 18 January 2026, This Week runs from Monday 12 to Sunday 18, so weeks start on
// Monday; Last Month and Last Year reach back into 2025.
TEST_F(ReportsWindowTest, DatePresetsSetBothDates) {
    services.clock().now = QDateTime(QDate(2026, 1, 18), QTime(9, 0));  // a Sunday in January
    open();
    const std::tuple<const char*, QDate, QDate> cases[] = {
        {"Last Month", QDate(2025, 12, 1), QDate(2025, 12, 31)}, {"This Week", QDate(2026, 1, 12), QDate(2026, 1, 18)},
        {"Last Week", QDate(2026, 1, 5), QDate(2026, 1, 11)},    {"Yesterday", QDate(2026, 1, 17), QDate(2026, 1, 17)},
        {"Last Year", QDate(2025, 1, 1), QDate(2025, 12, 31)},
    };
    for (const auto& [item, from, to] : cases) {
        window->cboDateFilterType->setCurrentText(item);
        EXPECT_EQ(window->dedtFrom->date(), from) << item;
        EXPECT_EQ(window->dedtTo->date(), to) << item;
    }
}

// The template becomes unreadable only after selection, so the failure comes at run time; the
// message names the file and the report query is left closed.
TEST_F(ReportsWindowTest, RunningWhileTheTemplateIsUnreadableNamesIt) {
    open();
    select({"Fleet"});
    QFile file(reports + "Fleet.fr3");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not a template");
    file.close();
    scripted->shown.clear();
    scripted->expectMessages(1);
    QTest::mouseClick(button("btnPreviewReport"), Qt::LeftButton);
    ASSERT_EQ(scripted->messageCount(), 1);
    EXPECT_TRUE(scripted->lastMessage()->text.contains(reports + "Fleet.fr3"))
        << scripted->lastMessage()->text.toStdString();
    EXPECT_FALSE(dm->qryReport.Active());
}

// The printer check is stubbed to report no printer and set back to nullptr at the end, so the
// stub does not reach other tests.
TEST_F(ReportsWindowTest, PrintSetupWithoutAPrinterSaysSo) {
    SetPrinterCheck([] { return false; });
    open();
    scripted->expectMessages(1);
    QTest::mouseClick(button("btnPrintSetup"), Qt::LeftButton);
    EXPECT_EQ(scripted->messages(), QStringList{"Warning|" + NoPrinterMessage()});
    SetPrinterCheck(nullptr);
}

// The help commands emit helpRequested with a topic number and launch nothing. The button and the
// four menu entries are gathered in order, and two menu entries share one number.
TEST_F(ReportsWindowTest, HelpCommandsOpenTheirPagesOfTheHelpBook) {
    open();
    QSignalSpy topics(window.get(), &TfrmReports::helpRequested);
    QTest::mouseClick(button("AdvGlowButton1"), Qt::LeftButton);
    for (QAction* a : window->mnuHelp->actions()) a->trigger();
    QList<int> asked;
    for (const auto& call : topics) asked << call.first().toInt();
    // Button, "Reporting", "Getting Started with Custom Reporting", "Custom reporting", "Report Designer".
    EXPECT_EQ(asked, (QList<int>{240, 230, 270, 270, 250}));
    EXPECT_TRUE(services.launcher().opened.isEmpty());
    EXPECT_TRUE(services.launcher().started.isEmpty());
    EXPECT_TRUE(scripted->shown.isEmpty()) << scripted->messages().join('\n').toStdString();
}

TEST_F(ReportsWindowTest, EscapeClosesTheWindow) {
    open();
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

// Runs `inDialog` on the sort dialog once it is open; it closes the dialog itself.
void WhenSortDialogOpens(std::function<void(TfrmFieldsDialog&)> inDialog) {
    QTimer::singleShot(0, [inDialog] {
        auto* dialog = qobject_cast<TfrmFieldsDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no sort dialog";
            return;
        }
        inDialog(*dialog);
    });
}

// Gives each entry's field name from its UserRole data, not the shown caption, in list order.
QStringList Entries(const TfrmFieldsDialog& dialog, bool selectedOnly) {
    QStringList names;
    for (int i = 0; i < dialog.lbFields->count(); ++i)
        if (!selectedOnly || dialog.lbFields->item(i)->isSelected())
            names << dialog.lbFields->item(i)->data(Qt::UserRole).toString();
    return names;
}

// Before a report is chosen the sort button gives an error. For Employees, the listed fields come
// from the report query with readable captions. Names in the sort text are preselected in any
// case, and names the report lacks are ignored. OK writes the chosen names in list order, joined
// by commas without blanks.
TEST_F(ReportsWindowTest, TheSortDialogListsTheFieldsAndKeepsTheChosenOnes) {
    open();
    scripted->expectMessages(1);
    QTest::mouseClick(window->btnSetSort, Qt::LeftButton);
    EXPECT_EQ(scripted->messages(), QStringList{"Error|You must select a report first."});
    scripted->shown.clear();

    select({"Employees"});
    window->edtSortBy->setText("EMPLOYEE_NAME,time_in");
    QStringList listed, preselected;
    WhenSortDialogOpens([&](TfrmFieldsDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Select Fields to Sort By");
        EXPECT_EQ(dialog.lbFields->item(0)->text(), "Employee name");
        EXPECT_EQ(dialog.lbFields->item(1)->text(), "Date back");
        listed = Entries(dialog, false);
        preselected = Entries(dialog, true);
        dialog.lbFields->item(1)->setSelected(true);
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
    });
    QTest::mouseClick(window->btnSetSort, Qt::LeftButton);
    EXPECT_EQ(listed, (QStringList{"employee_name", "date_back"}));
    EXPECT_EQ(preselected, QStringList{"employee_name"}) << "time_in is no field of this report";
    EXPECT_EQ(window->edtSortBy->text(), "employee_name,date_back");

    // Cancel keeps the old sort text, even though the selection was cleared first.
    WhenSortDialogOpens([](TfrmFieldsDialog& dialog) {
        dialog.lbFields->clearSelection();
        QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
    });
    QTest::mouseClick(window->btnSetSort, Qt::LeftButton);
    EXPECT_EQ(window->edtSortBy->text(), "employee_name,date_back") << "Cancel changes nothing";

    // OK with nothing selected clears the sort text.
    WhenSortDialogOpens([](TfrmFieldsDialog& dialog) {
        dialog.lbFields->clearSelection();
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
    });
    QTest::mouseClick(window->btnSetSort, Qt::LeftButton);
    EXPECT_EQ(window->edtSortBy->text(), "") << "no field chosen: no sort";
    EXPECT_TRUE(scripted->shown.isEmpty());
    // qry1 is expected closed again once the dialog has been used.
    EXPECT_FALSE(dm->qry1.Active());
}

// From is moved back to 1 March so that the 10 March intervals fall within the range.
TEST_F(ReportsWindowTest, TheSortIsUsedByTheRun) {
    open();
    select({"Time audit"});
    window->dedtFrom->setDate(QDate(2026, 3, 1));
    window->edtSortBy->setText("employee_name desc");
    const QString text = emailed();
    const qsizetype cleoAt = text.indexOf("Cleo Diaz"), annAt = text.indexOf("Ann Baker");
    ASSERT_GE(cleoAt, 0) << text.toStdString();
    ASSERT_GE(annAt, 0);
    EXPECT_LT(annAt, cleoAt) << "the template's own order (time_in) stays first";
}

// The rejected query leaves the dialog open with an empty list, shows one database error and
// leaves qry1 closed.
TEST_F(ReportsWindowTest, ARejectedProbeQueryIsShownAndTheListStaysEmpty) {
    writeReport("Broken.fr3", "select * from no_such_table", {"x"});
    open();
    select({"Broken"});
    QStringList listed{"not called"};
    WhenSortDialogOpens([&](TfrmFieldsDialog& dialog) {
        listed = Entries(dialog, false);
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
    });
    scripted->expectMessages(1);
    QTest::mouseClick(window->btnSetSort, Qt::LeftButton);
    EXPECT_TRUE(listed.isEmpty());
    ASSERT_EQ(scripted->messageCount(), 1);
    EXPECT_TRUE(scripted->lastMessage()->text.startsWith("ADO Error 1 of 1:"));
    EXPECT_FALSE(dm->qry1.Active());
}

// While the designer runs, the report query is open, the dates are quoted short-date texts in the
// fixture's British format and the sort has been appended to the SQL. After an existing report the
// query is closed. A new report starts from a fixed SELECT on time_audit without dates, and its
// query stays open.
TEST_F(ReportsWindowTest, EditReportOpensTheDesignerWithTheDatesAndClosesTheQueriesAfter) {
    QStringList seen;
    TfrmReports::SetDesigner([&](TReportBinding& binding, QWidget*) {
        seen << binding.frxReport1.variableText("varDateFrom").toString()
             << binding.frxReport1.variableText("varDateTo").toString() << binding.DM().qryReport.SQL();
        EXPECT_TRUE(binding.DM().qryReport.Active());
    });
    open();
    select({"Fleet"});
    window->dedtFrom->setDate(QDate(2026, 3, 1));
    window->dedtTo->setDate(QDate(2026, 3, 31));
    window->edtSortBy->setText("resource_name");
    QTest::mouseClick(button("btnEditReport"), Qt::LeftButton);
    EXPECT_EQ(seen, (QStringList{"'01/03/2026'", "'31/03/2026'",
                                 "select resource_name from resources ORDER BY resource_name"}));
    EXPECT_FALSE(dm->qryReport.Active());

    seen.clear();
    QTest::mouseClick(button("btnNewReport"), Qt::LeftButton);
    EXPECT_EQ(seen, (QStringList{"", "", "SELECT * From time_audit"}));
    EXPECT_TRUE(dm->qryReport.Active()) << "the new report's query stays open";
}

// Four fields on a shown dialog, with helpers that send drag and drop events with the sort-field
// MIME type straight to the list's viewport.
class FieldsDialogTest : public testing::Test {
protected:
    void SetUp() override {
        dialog.SetFields({"employee_name", "time_in", "time_out", "hours"});
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    QPoint centreOf(int row) { return list()->visualItemRect(list()->item(row)).center(); }
    TFieldList* list() { return dialog.lbFields; }
    // Enter is sent at the first row, then a move to the given row; a negative row stands for a
    // point just above the viewport's bottom, below the last entry.
    void dragOver(int row) {
        QMimeData data;
        data.setData("application/x-presenzo-sort-field", "0");
        QDragEnterEvent enter(centreOf(0), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list()->viewport(), &enter);
        QDragMoveEvent move(row < 0 ? QPoint(10, list()->viewport()->height() - 3) : centreOf(row), Qt::MoveAction,
                            &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list()->viewport(), &move);
    }
    // Same as dragOver, but ends with a drop at the target instead of a move.
    void drop(int row) {
        QMimeData data;
        data.setData("application/x-presenzo-sort-field", "0");
        QDragEnterEvent enter(centreOf(0), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list()->viewport(), &enter);
        QDropEvent dropped(QPointF(row < 0 ? QPoint(10, list()->viewport()->height() - 3) : centreOf(row)),
                           Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list()->viewport(), &dropped);
    }
    // Grabs the viewport and tests one pixel at the item's horizontal centre and height y for a
    // strong red.
    bool redAt(int row, int y) {
        const QImage image = list()->viewport()->grab().toImage();
        const QRect rect = list()->visualItemRect(list()->item(row));
        const QColor c = image.pixelColor(rect.center().x(), y);
        return c.red() > 200 && c.green() < 80 && c.blue() < 80;
    }
    TfrmFieldsDialog dialog;
};

// Ctrl adds to the selection and Shift selects a range; SortText lists the selected names in list
// order, joined by commas.
TEST_F(FieldsDialogTest, SelectsSeveralEntriesWithCtrlAndShift) {
    EXPECT_EQ(dialog.windowTitle(), "Select Fields to Sort By");
    EXPECT_EQ(dialog.Label1->text(), "Sort by:");
    EXPECT_TRUE(dialog.OKBtn->isDefault());
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, centreOf(3));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(0));
    EXPECT_EQ(dialog.SortText(), "employee_name,hours") << "list order, not the order of clicking";
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, centreOf(1));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ShiftModifier, centreOf(2));
    EXPECT_EQ(dialog.SortText(), "time_in,time_out");
    EXPECT_EQ(list()->visualItemRect(list()->item(0)).height(), list()->EntryHeight());
}

// Quotes and blanks around the names are dropped, names match in any case and unknown names are
// ignored.
TEST_F(FieldsDialogTest, PreselectsTheSortTextsNames) {
    dialog.SelectSortFields("\"TIME_OUT\", hours ,nothing");
    EXPECT_EQ(dialog.SortText(), "time_out,hours");
}

// Starting a drag takes the current row as the dragged entry. The red line is drawn at the
// target's bottom when the entry comes from above and at its top when it comes from below.
// Dropping entry 0 on row 2 moves "employee_name" to third place, where it becomes current and
// stays selected.
TEST_F(FieldsDialogTest, DraggingMovesOneEntryAndShowsARedLine) {
    list()->item(0)->setSelected(true);
    list()->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    list()->lbFieldsStartDrag();
    EXPECT_EQ(list()->DraggedIndex(), 0);
    EXPECT_FALSE(list()->currentIndex().isValid()) << "the current-entry mark is cleared";

    dragOver(2);
    EXPECT_EQ(list()->DropTargetIndex(), 2);
    const QRect target = list()->visualItemRect(list()->item(2));
    EXPECT_TRUE(redAt(2, target.bottom() - 1)) << "dragged from above: the line near the bottom";
    EXPECT_FALSE(redAt(2, target.top() + 2));
    dragOver(1);
    EXPECT_FALSE(redAt(2, target.bottom() - 1)) << "the previous target loses its line";

    drop(2);
    EXPECT_EQ(Entries(dialog, false), (QStringList{"time_in", "time_out", "employee_name", "hours"}));
    EXPECT_EQ(list()->currentRow(), 2);
    EXPECT_TRUE(list()->item(2)->isSelected()) << "the moved entry keeps its selection";
    list()->EndDrag();

    // Row 3 dragged onto row 0 moves "hours" to the front and shifts the others down.
    list()->setCurrentRow(3, QItemSelectionModel::NoUpdate);
    list()->lbFieldsStartDrag();
    dragOver(0);
    const QRect first = list()->visualItemRect(list()->item(0));
    EXPECT_TRUE(redAt(0, first.top() + 2)) << "dragged from below: the line near the top";
    drop(0);
    EXPECT_EQ(Entries(dialog, false), (QStringList{"hours", "time_in", "time_out", "employee_name"}));
    list()->EndDrag();

    // A drop below the last entry moves the dragged entry to the end.
    list()->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    list()->lbFieldsStartDrag();
    drop(-1);
    EXPECT_EQ(Entries(dialog, false), (QStringList{"hours", "time_out", "employee_name", "time_in"}))
        << "below the last entry: to the end";
    list()->EndDrag();

    // After EndDrag no entry is dragged, so a drop changes nothing.
    drop(0);
    EXPECT_EQ(Entries(dialog, false), (QStringList{"hours", "time_out", "employee_name", "time_in"}))
        << "nothing dragged: nothing moves";
}

}  // namespace
