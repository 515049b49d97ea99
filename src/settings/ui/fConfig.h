#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <functional>

class FolderEdit;
class QCheckBox;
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
    // connectToDB connects to the database of the settings' data folder after OK has changed it.
    TfrmConfig(TConfig& config, std::function<void()> connectToDB, QWidget* parent = nullptr);
    // Closing hides the focused box, which then says its editing finished: the checks of a dialog
    // being destroyed must not run.
    ~TfrmConfig() override;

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
    void copyControlsToSettings();
    void saveSettings();
    void warn(const QString& text);

    TConfig& m_config;
    std::function<void()> m_connectToDB;
};
