#include <QComboBox>
#include <QToolButton>

#include "app/fMain.h"
#include "widgets/Icons.h"
#include "widgets/Ribbon.h"
#include "widgets/RibbonGroup.h"
#include "widgets/RibbonStyles.h"
#include "widgets/RibbonTab.h"

// The ribbon's tabs, groups and commands, in the order the user sees them.
void TForm1::buildRibbon() {
    ribbon = new Ribbon(this);
    ribbon->setObjectName("ribbon");

    RibbonTab* file = ribbon->addTab("tabFile", tr("File"));
    RibbonGroup* save = file->addGroup("grpSave", tr("Save"));
    save->addButton("btnSaveHTML", tr("&Save as HTML"), tr("Save current calendar in HTML format"),
                    presenzoIcon("save-html"));
    RibbonGroup* print = file->addGroup("grpPrint", tr("Print"));
    print->addButton("btnPreview", tr("Pre&view"), tr("Print preview current calendar"), presenzoIcon("preview"));
    print->addButton("btnPrint", tr("&Print"), tr("Print current calendar"), presenzoIcon("print"));

    RibbonTab* home = ribbon->addTab("tabHome", tr("Home"));
    RibbonGroup* schedule = home->addGroup("grpSchedule", tr("Schedule"));
    QToolButton* employees =
        schedule->addButton("btnEmployeeView", tr("&Employees"), tr("View daily calendar"), presenzoIcon("employees"));
    QToolButton* resources = schedule->addButton("btnResourceView", tr("Resources"), tr("View resource calendar"),
                                                 presenzoIcon("resources"));
    schedule->makeExclusive({employees, resources});
    connect(employees, &QToolButton::clicked, this, &TForm1::btnEmployeeViewClick);
    connect(resources, &QToolButton::clicked, this, &TForm1::btnResourceViewClick);
    RibbonGroup* board = home->addGroup("grpBoard", tr("Board"));
    QToolButton* refresh = board->addButton("btnRefresh", tr("&Refresh"), tr("Save current calendar in HTML format"),
                                            presenzoIcon("refresh"));
    connect(refresh, &QToolButton::clicked, this, &TForm1::btnRefreshClick);
    RibbonGroup* help = home->addGroup("grpHelp", tr("Help"));
    help->addButton("btnHelp", tr("&Help"), tr("Help options"), presenzoIcon("help"));

    RibbonTab* view = ribbon->addTab("tabView", tr("View"));
    RibbonGroup* filters = view->addGroup("grpFilters", tr("Filters"));
    filters->addLabeledWidget(tr("Employee:"), cboEmployee);
    RibbonGroup* appearance = view->addGroup("grpAppearance", tr("Appearance"));
    cboStyle = new QComboBox(this);
    cboStyle->setObjectName("cboStyle");
    cboStyle->addItems(RibbonStyles::names());
    cboStyle->setMinimumWidth(180);
    appearance->addLabeledWidget(tr("Style:"), cboStyle, tr("Change style"));
    connect(cboStyle, &QComboBox::currentIndexChanged, this, [this] { cboStyleChange(); });

    RibbonTab* tools = ribbon->addTab("tabTools", tr("Tools"));
    RibbonGroup* security = tools->addGroup("grpSecurity", tr("Security"));
    security->addButton("btnLogin", tr("&Login"), tr("Login or logoff"), presenzoIcon("login"));
    security->addButton("btnChangePassword", tr("&Change Password"), tr("Change password"),
                        presenzoIcon("change-password"));
    RibbonGroup* settings = tools->addGroup("grpSettings", tr("Settings"));
    settings->addButton("btnOptions", tr("&Options"), tr("Program settings"), presenzoIcon("options"));
    RibbonGroup* data = tools->addGroup("grpData", tr("Data"));
    data->addButton("btnDataManager", tr("&Data Manager"), tr("Manage data"), presenzoIcon("data-manager"));
    RibbonGroup* reports = tools->addGroup("grpReports", tr("Reports"));
    reports->addButton("btnReports", tr("&Reports"), tr("Run reports"), presenzoIcon("reports"));
    RibbonGroup* messages = tools->addGroup("grpMessages", tr("Messages"));
    messages->addButton("btnMessages", tr("&Messages"), tr("Show messages"), presenzoIcon("messages"));
    messages->addButton("btnSendMessage", tr("&Send Message"), tr("Send a message"), presenzoIcon("send-message"));

    // Commands whose windows are not part of this build yet stay visible but disabled.
    for (const char* name : {"btnSaveHTML", "btnPreview", "btnPrint", "btnHelp", "btnLogin", "btnChangePassword",
                             "btnOptions", "btnDataManager", "btnReports", "btnMessages", "btnSendMessage"})
        if (auto* button = ribbon->findChild<QToolButton*>(name)) button->setEnabled(false);

    ribbon->setCurrentTab("tabHome");
}
