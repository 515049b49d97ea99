/*
 * Builds the main window's ribbon and keeps its commands' enabled state and hints in step with the
 * security state. buildRibbon makes the tabs and groups and registers each command through
 * addCommand, which records it in m_commands, connects its handler when there is one, and adds it
 * to both the window and its group. UpdateSecurityControls asks the command rules which names are
 * enabled, then sets each action's enabled state and greyed reason; setCommandAvailable marks a
 * command's window as present and runs it again. buildRibbon needs cboEmployee made beforehand,
 * since it places that box and edits its line edit.
 */
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLineEdit>

#include "app/fMain.h"
#include "board/ui/BoardPage.h"
#include "security/CommandRules.h"
#include "settings/Config.h"
#include "widgets/Icons.h"
#include "widgets/Ribbon.h"
#include "widgets/RibbonGroup.h"
#include "widgets/RibbonStyles.h"
#include "widgets/RibbonTab.h"

// The ribbon's tabs, groups and commands, in the order the user sees them. A command made
// without a handler has no window in this program yet: it stays visible and disabled.
void TForm1::buildRibbon() {
    // The ribbon is a child of the window, so it is freed with the window.
    ribbon = new Ribbon(this);
    ribbon->setObjectName("ribbon");

    RibbonTab* file = ribbon->addTab("tabFile", tr("File"));
    RibbonGroup* save = file->addGroup("grpSave", tr("Save"));
    // The '&' in a caption marks its mnemonic letter; the hint becomes the action's tool tip and
    // status tip through CommandList.
    addCommand(save, "btnSaveHTML", tr("&Save as HTML"), tr("Save current calendar in HTML format"), "save-html",
               &TForm1::Hoursworkedreport1Click);
    RibbonGroup* print = file->addGroup("grpPrint", tr("Print"));
    addCommand(print, "btnPreview", tr("Pre&view"), tr("Print preview current calendar"), "preview",
               &TForm1::AdvGlowButton6Click);
    addCommand(print, "btnPrint", tr("&Print"), tr("Print current calendar"), "print", &TForm1::AdvGlowButton1Click,
               QKeySequence::Print);
    RibbonGroup* exit = file->addGroup("grpExit", tr("Exit"));
    addCommand(exit, "btnExit", tr("E&xit"), tr("Close the program"), "exit", &TForm1::btnExitClick,
               QKeySequence(Qt::CTRL | Qt::Key_Q));

    RibbonTab* home = ribbon->addTab("tabHome", tr("Home"));
    RibbonGroup* schedule = home->addGroup("grpSchedule", tr("Schedule"));
    QAction* employees = addCommand(schedule, "btnEmployeeView", tr("&Employees"), tr("View daily calendar"),
                                    "employees", &TForm1::btnEmployeeViewClick);
    QAction* resources = addCommand(schedule, "btnResourceView", tr("Resources"), tr("View resource calendar"),
                                    "resources", &TForm1::btnResourceViewClick);
    // A QActionGroup is exclusive by default, so checking one of the two views unchecks the other;
    // Employees starts checked.
    auto* views = new QActionGroup(this);
    for (QAction* view : {employees, resources}) {
        view->setCheckable(true);
        views->addAction(view);
    }
    employees->setChecked(true);
    RibbonGroup* board = home->addGroup("grpBoard", tr("Board"));
    addCommand(board, "btnRefresh", tr("&Refresh"), tr("Reload the board from the database"), "refresh",
               &TForm1::btnRefreshClick, QKeySequence(Qt::Key_F5));
    RibbonGroup* help = home->addGroup("grpHelp", tr("Help"));
    // Help is given an empty handler, so CommandList adds it as not available: disabled, with the
    // note in its hint.
    addCommand(help, "btnHelp", tr("&Help"), tr("Help options"), "help", {}, QKeySequence::HelpContents);

    RibbonTab* view = ribbon->addTab("tabView", tr("View"));
    RibbonGroup* filters = view->addGroup("grpFilters", tr("Filters"));
    filters->addLabeledWidget(tr("Employee:"), cboEmployee);
    // Find is not in the command list, so UpdateSecurityControls never greys it; it is added to
    // the window so its shortcut works on every tab.
    auto* find = new QAction(tr("Find an employee"), this);
    find->setObjectName("actFindEmployee");
    find->setShortcut(QKeySequence::Find);
    connect(find, &QAction::triggered, this, &TForm1::actFindEmployeeExecute);
    addAction(find);
    cboEmployee->lineEdit()->setPlaceholderText(
        tr("Find (%1)").arg(find->shortcut().toString(QKeySequence::NativeText)));
    RibbonGroup* appearance = view->addGroup("grpAppearance", tr("Appearance"));
    cboStyle = new QComboBox(this);
    cboStyle->setObjectName("cboStyle");
    cboStyle->setProperty("tag", -1);  // the looks' names
    // Items are added before the signal is connected, so filling the box does not call
    // cboStyleChange.
    cboStyle->addItems(RibbonStyles::names());
    cboStyle->setMinimumWidth(180);
    appearance->addLabeledWidget(tr("Style:"), cboStyle, tr("Change style"));
    // Every index change, whether made by the user or by code, calls cboStyleChange.
    connect(cboStyle, &QComboBox::currentIndexChanged, this, [this] { cboStyleChange(); });

    RibbonTab* tools = ribbon->addTab("tabTools", tr("Tools"));
    RibbonGroup* security = tools->addGroup("grpSecurity", tr("Security"));
    // These commands get no handler, so each starts disabled with the not-available note until
    // setCommandAvailable is called for it.
    addCommand(security, "btnLogin", tr("&Login"), tr("Login or logoff"), "login");
    addCommand(security, "btnChangePassword", tr("&Change Password"), tr("Change password"), "change-password");
    RibbonGroup* settings = tools->addGroup("grpSettings", tr("Settings"));
    addCommand(settings, "btnOptions", tr("&Options"), tr("Program settings"), "options");
    RibbonGroup* data = tools->addGroup("grpData", tr("Data"));
    addCommand(data, "btnDataManager", tr("&Data Manager"), tr("Manage data"), "data-manager",
               &TForm1::btnDataManagerClick);
    RibbonGroup* reports = tools->addGroup("grpReports", tr("Reports"));
    addCommand(reports, "btnReports", tr("&Reports"), tr("Run reports"), "reports", &TForm1::btnReportsClick);
    RibbonGroup* messages = tools->addGroup("grpMessages", tr("Messages"));
    addCommand(messages, "btnMessages", tr("&Messages"), tr("Show messages"), "messages");
    addCommand(messages, "btnSendMessage", tr("&Send Message"), tr("Send a message"), "send-message");

    // Home is the tab shown first, whatever order the tabs were added in.
    ribbon->setCurrentTab("tabHome");
}

QAction* TForm1::addCommand(RibbonGroup* group, const QString& name, const QString& caption, const QString& hint,
                            const char* icon, void (TForm1::*handler)(), const QKeySequence& shortcut) {
    // A command counts as available only when it has a handler.
    QAction* command = m_commands.add(this, name, caption, hint, presenzoIcon(icon), shortcut, handler != nullptr);
    if (handler) connect(command, &QAction::triggered, this, handler);
    // Held by the window too, so that its shortcut works whichever ribbon tab is showing.
    addAction(command);
    group->addAction(command);
    return command;
}

QAction* TForm1::action(const QString& name) const { return m_commands.action(name); }

QStringList TForm1::commandNames() const { return m_commands.names(); }

void TForm1::setCommandAvailable(const QString& name) {
    m_commands.setAvailable(name);
    UpdateSecurityControls();
}

void TForm1::UpdateSecurityControls() {
    const SecurityState state = SecurityStateOf(*m_config);
    // A name missing from the returned hash reads as false through value(), so that command is
    // disabled.
    const QHash<QString, bool> enabled = EnabledCommands(state, m_commands.names(), m_commands.available());
    for (const QString& name : m_commands.names()) {
        m_commands.action(name)->setEnabled(enabled.value(name));
        // Each command gets whatever GreyedReason returns; an empty reason takes off a reason
        // added earlier.
        m_commands.setGreyedReason(name, GreyedReason(name, state));
    }
}

void TForm1::btnExitClick() { close(); }

void TForm1::actFindEmployeeExecute() {
    // The View tab is shown first so the combo box is visible before it takes focus; selecting its
    // text lets the next keys replace it.
    ribbon->setCurrentTab("tabView");
    cboEmployee->setFocus(Qt::ShortcutFocusReason);
    cboEmployee->lineEdit()->selectAll();
}
