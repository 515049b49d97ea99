/*
 * The main window: its constructor creates the settings, a first-start placement, the board page
 * (whose controls it mirrors as its own fields) and the ribbon, then FormCreate reads the settings
 * and restores the saved placement. The data module is attached later through setDataModule, which
 * rewires its Connected signal. Closing stops every timer and records the exit before the
 * connection closes; destruction saves placement and column widths only when the user file was
 * readable, then drops the settings. Most board commands just forward to the page.
 */
#include "app/fMain.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "app/WindowPlacement.h"
#include "board/BoardModel.h"
#include "board/ChangeWatcher.h"
#include "board/ui/BoardPage.h"
#include "board/ui/BoardView.h"
#include "board/ui/ConnectionBar.h"
#include "data/DataFns.h"
#include "data/Store.h"
#include "data/fDM.h"
#include "reports/ReportMail.h"
#include "security/SecurityState.h"
#include "settings/Config.h"
#include "util/Conversions.h"
#include "util/Errors.h"
#include "util/Files.h"
#include "util/Help.h"
#include "util/Messages.h"
#include "util/Process.h"
#include "util/Prompts.h"
#include "widgets/Ribbon.h"
#include "widgets/RibbonStyles.h"
#include "widgets/SettingsNotices.h"

// m_config must exist before buildCentralArea, since the board page is built over it; the
// first-start placement precedes FormCreate so a saved placement overrides it.
TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName("Form1");
    SetHelpTopic(this, HelpTopic::Board);
    TrimMemoryTimer = new QTimer(this);
    TrimMemoryTimer->setObjectName("TrimMemoryTimer");
    // 60000 ms: the working set is trimmed once a minute.
    TrimMemoryTimer->setInterval(60000);
    connect(TrimMemoryTimer, &QTimer::timeout, this, &TForm1::TrimMemoryTimerTimer);

    m_config = std::make_unique<TConfig>();
    placeForFirstStart();
    buildCentralArea();
    buildSecurityCommands();
    connectOptionsAndHelp();
    FormCreate();
    TrimMemoryTimer->start();
}

TForm1::~TForm1() { FormDestroy(); }

void TForm1::FormCreate() {
    bChanged = false;
    m_config->Initialize();
    RemoveOldMailFolders();
    ShowSettingsNotices(*m_config, this);
    // An unreadable user file was just reported; the window opens with its built-in placement.
    if (m_config->UserIniReadable) RestoreWindowPlacement(this, m_config->UserIniFile);
    // The columns of the settings as they stand, so the header reads right even before (or
    // without) a connection.
    pnlBoard->applyStartLayout();
    UpdateSecurityControls();
    selectSavedStyle();
    rememberSharedSettings();
    // The switch as it stands now, so only later changes count as changes to follow.
    m_securityFollowed = m_config->Security;
    tmrWatchSettings->start();
}

void TForm1::FormDestroy() {
    // A null m_config means FormDestroy already ran; it resets m_config at its end, so a second
    // call does nothing.
    if (!m_config) return;
    try {
        DeleteMatchingFiles(GetTempFolder(), QStringLiteral("_TC*.html"));
        // A user file that could not be read is not written over (the reason was said at start).
        if (m_config->UserIniReadable) {
            SaveWindowPlacement(this, m_config->UserIniFile);
            pnlBoard->saveColumnWidths();
        }
    } catch (const AppError& error) {
        showWarning(error.message());
    }
    // The grid lets go of its model before the settings it depends on are destroyed.
    grdBoard->setModel(nullptr);
    m_config.reset();
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Set on every show, so the caption follows the current settings.
    setWindowTitle(MainWindowTitle(*m_config));
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Timers and the change watcher stop first, so none of them fires against the connection that
    // recordExit closes.
    tmrSaveHTMLSchedule->stop();
    Timer1->stop();
    tmrWatchSettings->stop();
    pnlBoard->watcher->stop();
    TrimMemoryTimer->stop();
    recordExit();
    QMainWindow::closeEvent(event);
}

// The exit record is written while the window is still up, waiting for another workstation's lock
// only as long as a save at the window does, and a failure is said there, once. The connection
// closes with it, so nothing is left to write (or wait for) after the window has gone.
void TForm1::recordExit() {
    TDM* dm = dataModule();
    // Without a data module or an open connection nothing is recorded and nothing is closed.
    if (!dm || !dm->IsOpen()) return;
    // A read-only data module records nothing but still has its connection closed.
    if (!dm->ReadOnly) {
        try {
            // The lock wait stays at the interactive limit for as long as wait exists, that is,
            // for this one write.
            const TStore::WaitLimit wait(dm->Store(), TStore::InteractiveWaitMs);
            RecordUserOut(*dm);
        } catch (const AppError& error) {
            showWarning(tr("Your leaving could not be recorded in the database: %1").arg(error.message()));
        }
    }
    dm->CloseConnection();
}

// Where the window opens before any placement was saved: most of the screen, centred.
void TForm1::placeForFirstStart() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // A 1366 x 728 available area gives 1180 x 668, placed at x = 93 plus the area's left edge.
    resize(qMin(1180, area.width() - 60), qMin(760, area.height() - 60));
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void TForm1::showWarning(const QString& text) { ShowMessageBox(text, mb::MB_ICONWARNING); }

void TForm1::TrimMemoryTimerTimer() { TrimWorkingSet(); }

void TForm1::tmrSaveHTMLScheduleTimer() { pnlBoard->tmrSaveHTMLScheduleTimer(); }

void TForm1::selectSavedStyle() {
    cboStyle->blockSignals(true);
    // Signals are blocked so selecting the saved entry does not reach the box's listeners; an
    // unknown style gives index -1 and the default look.
    cboStyle->setCurrentIndex(cboStyle->findText(m_config->ComponentStyle));
    cboStyle->blockSignals(false);
    applyStyle(cboStyle->currentIndex() < 0 ? QString() : cboStyle->currentText());
}

void TForm1::cboStyleChange() {
    // No entry selected stores an empty style, which is the default look.
    m_config->ComponentStyle = cboStyle->currentIndex() < 0 ? QString() : cboStyle->currentText();
    applyStyle(m_config->ComponentStyle);
    // Stored at once, then the settings notices are shown again for the changed file.
    m_config->SaveUserOptions();
    ShowSettingsNotices(*m_config, this);
}

void TForm1::applyStyle(const QString& name) {
    RibbonStyles::applyStyle(this, name);
    grdBoard->applyLook(RibbonStyles::lookFor(name));
    lblWillReturnAt->setTextColour(RibbonStyles::lookFor(name).text);
}

void TForm1::buildCentralArea() {
    auto* central = new QWidget(this);
    central->setObjectName("pnlCentral");
    pnlBoard = new BoardPage(*m_config, central);
    // The page owns these controls; the window's fields are aliases to them.
    Timer1 = pnlBoard->Timer1;
    tmrSaveHTMLSchedule = pnlBoard->tmrSaveHTMLSchedule;
    cboEmployee = pnlBoard->cboEmployee;
    board = pnlBoard->board;
    grdBoard = pnlBoard->grdBoard;
    lblWillReturnAt = pnlBoard->lblWillReturnAt;
    pnlConnectionError = pnlBoard->pnlConnectionError;
    lblConnectionError = pnlConnectionError->lblConnectionError;
    buildRibbon();

    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ribbon);
    layout->addWidget(pnlBoard, 1);
    setCentralWidget(central);
}

void TForm1::setDataModule(TDM* dm) {
    // The previous module's signals to this window are cut, so a replaced or removed module no
    // longer drives it; passing nullptr only detaches.
    if (TDM* previous = pnlBoard->dataModule()) disconnect(previous, nullptr, this, nullptr);
    pnlBoard->setDataModule(dm);
    if (dm) {
        // The shared settings were read again: Security may have changed; the board follows it.
        connect(dm, &TDM::Connected, this, &TForm1::ApplySecuritySetting);
        connect(dm, &TDM::Connected, this, &TForm1::RefreshControls);
    }
}

TDM* TForm1::dataModule() const { return pnlBoard->dataModule(); }

void TForm1::RefreshControls() {
    setFont(m_config->Font);
    pnlBoard->RefreshControls();
}

void TForm1::LoadBoard() { pnlBoard->LoadBoard(); }
void TForm1::SaveRowStatus(int r) { pnlBoard->SaveRowStatus(r); }
BoardKind TForm1::currentView() const { return pnlBoard->currentView(); }
void TForm1::showConnectionError(const QString& text) { pnlBoard->showConnectionError(text); }
void TForm1::hideConnectionError() { pnlBoard->hideConnectionError(); }
void TForm1::showConnectionFailure() { pnlBoard->showConnectionFailure(); }
void TForm1::btnRefreshClick() { pnlBoard->LoadBoard(); }
void TForm1::btnEmployeeViewClick() { pnlBoard->showView(BoardKind::Employees); }
void TForm1::btnResourceViewClick() { pnlBoard->showView(BoardKind::Resources); }
void TForm1::cboEmployeeChange(const QString& text) { pnlBoard->cboEmployeeChange(text); }
void TForm1::btnChooseDataFolderClick() { pnlBoard->btnChooseDataFolderClick(); }
void TForm1::btnCreateDatabaseClick() { pnlBoard->btnCreateDatabaseClick(); }
void TForm1::Hoursworkedreport1Click() { pnlBoard->Hoursworkedreport1Click(); }
void TForm1::AdvGlowButton1Click() { pnlBoard->AdvGlowButton1Click(); }
void TForm1::AdvGlowButton6Click() { pnlBoard->AdvGlowButton6Click(); }
