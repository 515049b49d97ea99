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
#include "board/BoardView.h"
#include "settings/Config.h"
#include "util/Conversions.h"
#include "util/Errors.h"
#include "util/Files.h"
#include "util/Messages.h"
#include "util/Process.h"
#include "util/Prompts.h"
#include "widgets/Ribbon.h"
#include "widgets/RibbonStyles.h"

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName("Form1");
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    tmrSaveHTMLSchedule = new QTimer(this);
    tmrSaveHTMLSchedule->setObjectName("tmrSaveHTMLSchedule");
    tmrSaveHTMLSchedule->setInterval(1000);
    TrimMemoryTimer = new QTimer(this);
    TrimMemoryTimer->setObjectName("TrimMemoryTimer");
    TrimMemoryTimer->setInterval(60000);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(TrimMemoryTimer, &QTimer::timeout, this, &TForm1::TrimMemoryTimerTimer);
    connect(tmrSaveHTMLSchedule, &QTimer::timeout, this, &TForm1::tmrSaveHTMLScheduleTimer);

    m_config = std::make_unique<TConfig>();
    placeForFirstStart();
    buildRibbon();
    buildCentralArea();
    FormCreate();
    tmrSaveHTMLSchedule->start();
    TrimMemoryTimer->start();
}

TForm1::~TForm1() { FormDestroy(); }

void TForm1::FormCreate() {
    bChanged = false;
    LoadingGrid = false;
    m_config->Initialize();
    showSettingsNotices();
    RestoreWindowPlacement(this, m_config->UserIniFile);
    // The columns of the settings as they stand, so the header reads right even before (or
    // without) a connection.
    board->setLayout(SlotLayout(m_config->StartTime, m_config->EndTime, m_config->SchedInterval), Is24HourClock());
    grdBoard->applyDefaultColumnWidths();
    if (m_config->LoadGridSizes)
        LoadGridColumnWidths(grdBoard->horizontalHeader(), m_config->UserIniFile, TConfig::MainGridSection);
    grdBoard->setSelectionBehavior(QAbstractItemView::SelectItems);
    selectSavedStyle();
}

void TForm1::FormDestroy() {
    if (!m_config) return;
    try {
        DeleteMatchingFiles(GetTempFolder(), QStringLiteral("_TC*.html"));
        SaveWindowPlacement(this, m_config->UserIniFile);
        SaveGridColumnWidths(grdBoard->horizontalHeader(), m_config->UserIniFile, TConfig::MainGridSection);
    } catch (const AppError& error) {
        showWarning(error.message());
    }
    grdBoard->setModel(nullptr);
    m_config.reset();
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    setWindowTitle(QStringLiteral("Presenzo"));
}

void TForm1::closeEvent(QCloseEvent* event) {
    tmrSaveHTMLSchedule->stop();
    Timer1->stop();
    TrimMemoryTimer->stop();
    QMainWindow::closeEvent(event);
}

// Where the window opens before any placement was saved: most of the screen, centred.
void TForm1::placeForFirstStart() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    resize(qMin(1180, area.width() - 60), qMin(760, area.height() - 60));
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void TForm1::showWarning(const QString& text) { ShowMessageBox(text, mb::MB_ICONWARNING); }

void TForm1::TrimMemoryTimerTimer() { TrimWorkingSet(); }

// The schedule page is written by the HTML export, which this build does not include yet.
void TForm1::tmrSaveHTMLScheduleTimer() {}

void TForm1::selectSavedStyle() {
    cboStyle->blockSignals(true);
    cboStyle->setCurrentIndex(cboStyle->findText(m_config->ComponentStyle));
    cboStyle->blockSignals(false);
    applyStyle(cboStyle->currentIndex() < 0 ? QString() : cboStyle->currentText());
}

void TForm1::cboStyleChange() {
    m_config->ComponentStyle = cboStyle->currentIndex() < 0 ? QString() : cboStyle->currentText();
    applyStyle(m_config->ComponentStyle);
    m_config->SaveUserOptions();
    showSettingsNotices();
}

void TForm1::showSettingsNotices() {
    for (const SettingsNotice& notice : m_config->TakeNotices())
        prompts().messageBox(this, notice.text, notice.caption, notice.warning ? mb::MB_ICONWARNING : mb::MB_OK);
}

void TForm1::applyStyle(const QString& name) {
    RibbonStyles::applyStyle(this, name);
    grdBoard->applyLook(RibbonStyles::lookFor(name));
    lblWillReturnAt->setTextColour(RibbonStyles::lookFor(name).text);
}
