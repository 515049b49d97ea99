#pragma once

#include <QKeySequence>
#include <QMainWindow>
#include <memory>

#include "app/CommandList.h"
#include "board/BoardRow.h"

class BoardModel;
class BoardPage;
class BoardView;
class ConnectionBar;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTimer;
class Ribbon;
class RibbonGroup;
class SessionCommands;
class SlotCaptionBar;
class TConfig;
class TDM;
class TTipOfTheDayDlg;

// The main window: the ribbon of commands over the board page.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // The creation handler: settings, placement, column widths, command rules and style.
    explicit TForm1(QWidget* parent = nullptr);
    // The destruction handler: temporary pages, placement and column widths, settings.
    ~TForm1() override;

    TConfig& Config() const { return *m_config; }
    BoardPage& page() const { return *pnlBoard; }

    // The data module the board reads and writes; the application owns it and releases it first.
    void setDataModule(TDM* dm);
    TDM* dataModule() const;

    // Applies the display settings, lays out the columns, refills the finder list and reloads.
    void RefreshControls();
    void LoadBoard();
    void SaveRowStatus(int r);
    BoardKind currentView() const;

    void showConnectionError(const QString& text);
    void hideConnectionError();
    void showConnectionFailure();

    // The ribbon command of this name (its objectName, e.g. "btnReports"); null for none.
    QAction* action(const QString& name) const;
    // Every ribbon command, in ribbon order.
    QStringList commandNames() const;
    // A command whose window has become part of the program: connect its handler, then call this.
    void setCommandAvailable(const QString& name);
    // Enables the ribbon commands the security state allows.
    void UpdateSecurityControls();

    // Log-in and log-out (btnLogin), password change and messages.
    void Login1Click();
    void btnChangePasswordClick();
    void Messages1Click();
    void SendMessage1Click();
    // After the Security setting may have changed (options, a new connection): the administrator
    // flag, the commands and the board's rows follow it at once.
    void ApplySecuritySetting();
    // At start-up, once connected: with security on, nobody is logged in and the board is
    // read-only until someone logs in through the command; when no employee is an administrator,
    // nobody can, and the board's bar says so with the way out.
    void SecurityNoticeAtStart();
    // Rights follow the database and the shared file, which other workstations change: the
    // Security switch and the logged-in employee's row are read again, the commands and the board
    // follow them at once and the board's bar says what changed (a deleted employee is logged
    // out). False when the row could not be read.
    bool CheckRightsNow();
    // CheckRightsNow, then whether the named command may run now.
    bool CommandAllowedNow(const QString& name);
    // When another workstation has written the shared settings file: every shared setting is read
    // again and applied, and the rights follow it.
    void followSharedSettings();

    void btnExitClick();
    void actFindEmployeeExecute();
    void btnRefreshClick();
    void btnEmployeeViewClick();
    void btnResourceViewClick();
    void cboEmployeeChange(const QString& text);
    // Gives the ribbon and the window the look of the style box's entry (none: the default look)
    // and stores the entry's text as the user's style.
    void cboStyleChange();
    void btnChooseDataFolderClick();
    void btnCreateDatabaseClick();
    void btnReportsClick();
    // "&Save as HTML", "&Print" and "Pre&view".
    void Hoursworkedreport1Click();
    void AdvGlowButton1Click();
    void AdvGlowButton6Click();

    // The options dialog; on OK the board takes the settings again and the command rule is applied.
    void btnOptionsClick();
    // The Help button's menu.
    void KeywordSearch1Click();
    void CommonQuestions1Click();
    void TipOfTheDay1Click();
    void Gettingstartedvideo1Click();
    void PresenzoOnTheWeb1Click();
    void EmailFeedback1Click();
    void CheckforNewVersion1Click();
    void About1Click();
    // The tip of the day, once the window is first up, unless the user switched it off; it waits
    // while another dialog is open, so it never opens over one.
    void ShowTipsAtStartup();
    void btnDataManagerClick();

    bool bChanged = false;

    QTimer* TrimMemoryTimer;
    Ribbon* ribbon;
    QComboBox* cboStyle;
    BoardPage* pnlBoard;
    // The board page's controls, as the window's own.
    QTimer* Timer1;
    QTimer* tmrSaveHTMLSchedule;
    QComboBox* cboEmployee;
    BoardModel* board;
    BoardView* grdBoard;
    SlotCaptionBar* lblWillReturnAt;
    ConnectionBar* pnlConnectionError;
    QLabel* lblConnectionError;
    QMenu* HelpMenu;
    TTipOfTheDayDlg* TipOfTheDayDlg1;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void placeForFirstStart();
    void buildRibbon();
    QAction* addCommand(RibbonGroup* group, const QString& name, const QString& caption, const QString& hint,
                        const char* icon, void (TForm1::*handler)() = nullptr, const QKeySequence& shortcut = {});
    void buildCentralArea();
    void buildSecurityCommands();
    void buildHelpMenu();
    void connectOptionsAndHelp();
    void applyStyle(const QString& name);
    void selectSavedStyle();
    void showWarning(const QString& text);
    void recordExit();
    void TrimMemoryTimerTimer();
    void tmrSaveHTMLScheduleTimer();

    void rememberSharedSettings();

    std::unique_ptr<TConfig> m_config;
    QTimer* tmrWatchSettings = nullptr;
    QString m_sharedStamp;
    bool m_checkingRights = false;
    bool m_securityFollowed = false;  // the Security switch the commands and rows last followed
    CommandList m_commands;
    SessionCommands* m_session = nullptr;
};
