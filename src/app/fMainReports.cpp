#include "app/fMain.h"
#include "data/fDM.h"
#include "reports/ui/fReports.h"

// A new reports window each time, modal over the main window, released when it closes.
void TForm1::btnReportsClick() {
    TDM* dm = dataModule();
    if (!dm) return;
    TfrmReports frmReports(*m_config, *dm, this);
    frmReports.exec();
}
