#include "app/fMain.h"
#include "data/fDM.h"
#include "reports/ui/fDesigner.h"
#include "reports/ui/fReports.h"
#include "settings/Config.h"
#include "util/Help.h"

// A new reports window each time, modal over the main window, released when it closes. Its New
// Report and Edit Report open the report designer, whose open and save folders are the reports
// folder.
void TForm1::btnReportsClick() {
    TDM* dm = dataModule();
    if (!dm) return;
    TConfig& config = *m_config;
    TfrmReports::SetDesigner(
        [&config](TReportBinding& binding, QWidget* owner) { OpenReportDesigner(binding, owner, config.ReportsPath); });
    TfrmReports frmReports(*m_config, *dm, this);
    connect(&frmReports, &TfrmReports::helpRequested, this, [](int topic) { ShowHelpTopic(topic); });
    frmReports.exec();
}
