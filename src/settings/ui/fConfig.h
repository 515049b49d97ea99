#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QTime>
#include <functional>

class FolderEdit;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class QToolButton;
class TConfig;

// The options dialog: the shared board settings, the data folder, the security switch and the
// user's tip and font choices. OK writes all three settings files.
class TfrmConfig : public QDialog {
    Q_OBJECT
public:
    // connectToDB connects to the database of the settings' data folder after OK has changed it;
    // copyDatabase(from, to) makes a consistent copy of a database file another workstation may be
    // writing (the other data files are copied as they are).
    using CopyDatabase = std::function<void(const QString& from, const QString& to)>;
    TfrmConfig(TConfig& config, std::function<void()> connectToDB, QWidget* parent = nullptr,
               CopyDatabase copyDatabase = {});
    // Closing hides the focused box, which then says its editing finished: the checks of a dialog
    // being destroyed must not run.
    ~TfrmConfig() override;

    // Asked at OK before anything is written: whether the user may still change the options (the
    // shared settings and the user's level may have changed elsewhere since the dialog opened).
    // When it says no, the dialog closes without writing.
    void setRightsCheck(std::function<bool()> check) { m_rightsCheck = std::move(check); }

    QTabWidget* PageControl1;
    QWidget* tsSchedule;
    QWidget* tsGeneral;

    QGroupBox* grpAppointmentTimePeriod;
    QTimeEdit* cedtStart;
    QTimeEdit* cedtEnd;
    QLineEdit* edtInc;
    QGroupBox* grpSchedulerOptions;
    QCheckBox* chkAutoRefresh;
    QLineEdit* edtRefreshRate;
    QLabel* lblRefreshSeconds;
    QLineEdit* edtMinRowHeight;
    QLabel* lblHTMLScheduleExportPath;
    FolderEdit* edtHTMLScheduleExportPath;
    QCheckBox* chkAutoExportHTMLSchedule;
    QLineEdit* edtExportRate;
    QLabel* lblExportSeconds;

    QGroupBox* grpDataOptions;
    FolderEdit* diredtDataPath;
    QGroupBox* grpSecurityOptions;
    QCheckBox* chkEnableSecurity;
    QGroupBox* grpProgramOptions;
    QCheckBox* chkShowTipsAtStartUp;
    QLineEdit* edtFont;
    QComboBox* cboLanguage;
    QToolButton* btnFont;

    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

    // The font dialog's font and colour: what OK stores as the board font.
    QFont FontDialogFont;
    QColor FontDialogColor;

    void chkAutoRefreshClick();
    void chkAutoExportHTMLScheduleClick();
    // Leaving a number box: its text becomes the absolute value of the first integer in it.
    void NumberBoxExit(QLineEdit* box);
    void TimeExit();
    void btnFontClick();
    void FontDialog1Apply(const QFont& font);
    void HelpBtnClick();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The shared settings as the controls hold them.
    struct SharedValues {
        QTime StartTime, EndTime;
        int SchedInterval = 0, MinRowHeight = 0, RefreshRate = 0, ExportRate = 0;
        QString HTMLSchedulePath, Language;
        bool AutoRefresh = false, AutoExport = false, Security = false;
        QFont Font;
        QColor FontColor;
    };

    QWidget* buildSchedulePage();
    QWidget* buildGeneralPage();
    QLineEdit* numberBox(const QString& name, const QString& hint);
    QLabel* label(const QString& name, const QString& text, QWidget* buddy);
    void FormCreate();
    void translate();
    void fillControls();
    void applyEnablingRules();
    bool normaliseNumberBoxes();
    bool rowHeightAccepted();
    bool changeDataFolder();
    void checkExportFolder();
    bool copyDataFiles(const QString& folder);
    SharedValues sharedValuesOfControls() const;
    bool copyControlsToSettings(bool onlyChanged);
    void saveSettings(bool shared);
    void warn(const QString& text);

    TConfig& m_config;
    std::function<void()> m_connectToDB;
    std::function<bool()> m_rightsCheck;
    CopyDatabase m_copyDatabase;
    SharedValues m_shown;
};
