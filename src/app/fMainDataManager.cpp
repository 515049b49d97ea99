#include <QTimer>

#include "app/WindowPlacement.h"
#include "app/fMain.h"
#include "data/fDM.h"
#include "datamanager/ui/fDataManager.h"
#include "settings/Config.h"
#include "settings/IniFile.h"
#include "util/Errors.h"

// The board's reloads wait while the data manager is open; the board shows its changes after.
void TForm1::btnDataManagerClick() {
    TDM* dm = dataModule();
    if (!dm || !CommandAllowedNow(QStringLiteral("btnDataManager"))) return;
    Timer1->stop();
    {
        TfrmDataManager frmDataManager(*m_config, *dm, this);
        // The window comes back where the user left it, at the size they gave it.
        try {
            if (IniFile(m_config->UserIniFile).sectionExists(frmDataManager.objectName()))
                RestoreWindowPlacement(&frmDataManager, m_config->UserIniFile);
        } catch (const AppError&) {
        }
        frmDataManager.exec();
        try {
            SaveWindowPlacement(&frmDataManager, m_config->UserIniFile);
        } catch (const AppError&) {
        }
    }
    LoadBoard();
    if (m_config->AutoRefresh) Timer1->start();
}
