#pragma once

#include <QFont>
#include <QWidget>

#include "board/BoardRow.h"

class BoardModel;
class BoardView;
class ConnectionBar;
class QComboBox;
class QTimer;
class SlotCaptionBar;
class TConfig;
class TDM;

// The board page of the main window: the grid of employees or resources with its model, the
// "Will return at" caption, the bar that says why the database could not be opened, the finder
// box, the reload timer, and the loading and saving of rows.
class BoardPage : public QWidget {
    Q_OBJECT
public:
    explicit BoardPage(TConfig& config, QWidget* parent = nullptr);

    // The data module the board reads and writes; null detaches the board from it.
    void setDataModule(TDM* dm);
    TDM* dataModule() const { return m_dm; }

    // Lays out the columns of the settings as they stand and restores the user's saved widths;
    // the window's creation calls it, before any connection.
    void applyStartLayout();
    // Writes the column widths into the user settings file. Throws FileError.
    void saveColumnWidths() const;

    // Row height, timers, columns, the finder's list, then a reload.
    void RefreshControls();
    // Refills every row of the current view from the database.
    void LoadBoard();
    // Writes row r and tells the time audit; failures are shown as warnings.
    void SaveRowStatus(int r);
    // Shows the employees or the resources and reloads.
    void showView(BoardKind view);
    BoardKind currentView() const { return m_view; }
    // The finder: highlights the first row with a cell that contains the text.
    void cboEmployeeChange(const QString& text);

    // Why the database could not be opened, with the ways out, above the board.
    void showConnectionError(const QString& text);
    void hideConnectionError();
    // The data module's failure text, with the reason behind it.
    void showConnectionFailure();
    void btnChooseDataFolderClick();
    void btnCreateDatabaseClick();

    void Timer1Timer();
    void tmrSaveHTMLScheduleTimer();

    bool LoadingGrid = false;
    int cTimeLeftCol = 0;
    int cDateCol = 0;
    int cCommentCol = 0;
    int iLastSelRow = 0;

    BoardModel* board;
    BoardView* grdBoard;
    SlotCaptionBar* lblWillReturnAt;
    ConnectionBar* pnlConnectionError;
    // The finder box; the window places it in its ribbon.
    QComboBox* cboEmployee;
    QTimer* Timer1;
    QTimer* tmrSaveHTMLSchedule;

private:
    void refillFinder();
    bool reloadBoard(bool fromTimer);
    void applyColumnWidths();
    void showWarning(const QString& text);

    TConfig& m_config;
    TDM* m_dm = nullptr;
    BoardKind m_view = BoardKind::Employees;
    bool m_reloading = false;
    bool m_timedReloadFailed = false;
    QFont m_layoutFont;  // the font the column widths were last fitted to
};
