#include <QTimer>

#include "app/fMain.h"
#include "data/fDM.h"
#include "datamanager/ui/fDataManager.h"
#include "settings/Config.h"

// The board's reloads wait while the data manager is open; the board shows its changes after.
void TForm1::btnDataManagerClick() {
    TDM* dm = dataModule();
    if (!dm || !CommandAllowedNow(QStringLiteral("btnDataManager"))) return;
    Timer1->stop();
    {
        TfrmDataManager frmDataManager(*m_config, *dm, this);
        frmDataManager.exec();
    }
    LoadBoard();
    if (m_config->AutoRefresh) Timer1->start();
}
