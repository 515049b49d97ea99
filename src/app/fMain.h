#pragma once

#include <QFont>
#include <QMainWindow>
#include <memory>

#include "board/BoardRow.h"

class BoardModel;
class BoardView;
class QComboBox;
class QFrame;
class QLabel;
class QTimer;
class QToolButton;
class Ribbon;
class SlotCaptionBar;
class TConfig;
class TDM;

// The main window: the ribbon of commands over the board.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // The creation handler: settings, placement, column widths, command rules and style.
    explicit TForm1(QWidget* parent = nullptr);
    // The destruction handler: temporary pages, placement and column widths, settings.
    ~TForm1() override;

    TConfig& Config() const { return *m_config; }

    // The data module the board reads and writes; the application owns it and releases it first.
    void setDataModule(TDM* dm);
    TDM* dataModule() const { return m_dm; }

    // Applies the display settings, lays out the columns, refills the finder list and reloads.
    void RefreshControls();
    // Refills every row of the current view from the database.
    void LoadBoard();
    // Writes row r and tells the time audit; failures are shown as warnings.
    void SaveRowStatus(int r);
    BoardKind currentView() const { return m_view; }

    // Shows why the database could not be opened, with the ways out, above the board.
    void showConnectionError(const QString& text);
    void hideConnectionError();
    // The data module's failure text, with the reason behind it.
    void showConnectionFailure();

    void btnRefreshClick();
    void btnEmployeeViewClick();
    void btnResourceViewClick();
    void cboEmployeeChange(const QString& text);
    // Gives the ribbon and the window the look of the style box's entry (none: the default look)
    // and stores the entry's text as the user's style.
    void cboStyleChange();
    void btnChooseDataFolderClick();
    void btnCreateDatabaseClick();

    bool bChanged = false;
    bool LoadingGrid = false;
    int cTimeLeftCol = 0;
    int cDateCol = 0;
    int cCommentCol = 0;
    int iLastSelRow = 0;

    QTimer* Timer1;
    QTimer* tmrSaveHTMLSchedule;
    QTimer* TrimMemoryTimer;

    Ribbon* ribbon;
    QComboBox* cboStyle;
    QComboBox* cboEmployee;
    BoardModel* board;
    BoardView* grdBoard;
    SlotCaptionBar* lblWillReturnAt;
    QFrame* pnlConnectionError;
    QLabel* lblConnectionError;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void placeForFirstStart();
    void buildRibbon();
    void buildCentralArea();
    QFrame* buildConnectionErrorBar();
    void applyStyle(const QString& name);
    void selectSavedStyle();
    void refillFinder();
    bool reloadBoard(bool fromTimer);
    void applyColumnWidths();
    void showWarning(const QString& text);
    void showSettingsNotices();
    void Timer1Timer();
    void TrimMemoryTimerTimer();
    void tmrSaveHTMLScheduleTimer();

    std::unique_ptr<TConfig> m_config;
    TDM* m_dm = nullptr;
    BoardKind m_view = BoardKind::Employees;
    bool m_reloading = false;
    bool m_timedReloadFailed = false;
    QFont m_layoutFont;  // the font the column widths were last fitted to
};
