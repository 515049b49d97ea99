#pragma once

#include <QFont>
#include <QHash>
#include <QWidget>
#include <functional>

#include "board/BoardRow.h"
#include "board/HtmlSchedule.h"

struct BoardPrintGrid;
class BoardModel;
class BoardView;
class ChangeWatcher;
class ConnectionBar;
class QComboBox;
class QTimer;
class SlotCaptionBar;
class StartConnection;
class TConfig;
class TDM;

// The board page of the main window: the grid of employees or resources with its model, the
// "Will return at" caption, the bar that says why the database could not be opened, the finder
// box, the reload timer, the loading and saving of rows, and the board's output: the schedule page,
// the hours-worked page, printing and the print preview.
//
// Besides the timed reload, the board follows the database: a short timer looks at the file's
// change counter and reloads as soon as another workstation has written, without disturbing a
// cell being edited or a click in progress, and keeping the scroll position, the current cell
// and the finder's mark.
class BoardPage : public QWidget {
    Q_OBJECT
public:
    explicit BoardPage(TConfig& config, QWidget* parent = nullptr);

    // The interval of a timer that runs every `seconds`.
    static int TimerIntervalMs(int seconds);

    // The data module the board reads and writes; null detaches the board from it.
    void setDataModule(TDM* dm);
    TDM* dataModule() const { return m_dm; }

    // Called before every reload and before a row is saved: reads the user's rights again (they
    // follow the database and the shared settings, which other workstations change).
    void setRightsCheck(std::function<void()> check) { m_rightsCheck = std::move(check); }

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

    // Connects at start without holding the window: while the database is locked the board area
    // says it waits for it, and after a bounded wait the bar tells why it could not be opened.
    // startFinished tells how it ended.
    void startConnecting(int totalWaitMs = 30000);
    // Why the database could not be opened, with the ways out, above the board.
    void showConnectionError(const QString& text);
    void hideConnectionError();
    // The data module's failure in plain words (which file, where, why), with the store's text.
    void showConnectionFailure();
    void btnChooseDataFolderClick();
    void btnCreateDatabaseClick();
    void btnRetryClick();

    void Timer1Timer();
    // Writes the schedule page; a page that cannot be written is reported once.
    void tmrSaveHTMLScheduleTimer();
    // "&Save as HTML": the hours-worked page, opened in the browser.
    void Hoursworkedreport1Click();
    // "&Print": the printer set-up dialog, then the board on the chosen printer.
    void AdvGlowButton1Click();
    // "Pre&view": the "Print preview" window, modal.
    void AdvGlowButton6Click();

    // Reloads the board when another workstation has changed the database and nothing is in the
    // way (an open editor, a mouse button held on the board); otherwise the next look tries again.
    void followChange();
    // The board as shown, as a page's table.
    QString scheduleTable() const;
    // The staff board as the schedule page shows it, whichever view is shown: read from the
    // database when the resources are shown.
    QString staffScheduleTable();
    // The grid's column widths and row height, for the printout.
    BoardPrintGrid printGrid() const;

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
    ChangeWatcher* watcher;  // its timer is "tmrWatchChanges"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The connection at start is made (true) or given up (false; the bar says why).
    void startFinished(bool connected);

private:
    // Quietly: after a refused save, when the warning has been given already.
    enum class Reload { ByUser, ByTimer, ByChange, Quietly };

    bool refillFinder();
    void showFinderMiss(bool missed);
    bool reloadBoard(Reload kind);
    void restoreCurrentCell(qint64 recordId, int col);
    void applyColumnWidths(const QHash<QString, int>& widened);
    void showWarning(const QString& text);
    QString askWhereToSavePage();
    void connectAgain();
    void clearBoard();

    TConfig& m_config;
    StartConnection* m_starting = nullptr;
    bool m_warningOpen = false;
    TDM* m_dm = nullptr;
    BoardKind m_view = BoardKind::Employees;
    bool m_reloading = false;
    bool m_timedReloadFailed = false;
    bool m_mouseHeld = false;
    bool m_loadedFromDatabase = false;
    QString boardTable(const BoardModel& model) const;
    bool mayChangeRowNow(int r);

    std::function<void()> m_rightsCheck;
    ScheduleExporter m_exporter;
    ScheduleExporter m_resourcesExporter;
    QFont m_layoutFont;  // the font the column widths were last fitted to
};
