#include "app/fMain.h"
#include "data/fDM.h"
#include "reports/ui/fReports.h"
#include "util/Help.h"

// A new reports window each time, modal over the main window, released when it closes.
void TForm1::btnReportsClick() {
    TDM* dm = dataModule();
    if (!dm) return;
    // The reports window offers the administrator's commands by the rights as they stand now.
    CheckRightsNow();
    TfrmReports frmReports(*m_config, *dm, this);
    connect(&frmReports, &TfrmReports::helpRequested, this, [](int topic) { ShowHelpTopic(topic); });
    frmReports.exec();
}
