/*
 * Drives the options dialog TfrmConfig through its controls, with QTest clicks and keystrokes as a
 * user would. It checks what the dialog writes to the shared Presenzo.ini in the data folder, the
 * machine file holding DataPath, and the user file. The fixture builds those files under a
 * ScopedServices root, initializes a TConfig from them, and creates the dialog on first use. The
 * dialog gets callbacks that record each connect and each database copy. Message boxes and the
 * font, colour and folder choosers go through ScopedPrompts, whose answers are queued before the
 * click that opens them.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <memory>

#include "ScriptedPrompts.h"
#include "SettingsFiles.h"
#include "TestServices.h"
#include "settings/Config.h"
#include "settings/IniFile.h"
#include "settings/Localizer.h"
#include "settings/ui/FolderEdit.h"
#include "settings/ui/fConfig.h"
#include "util/Help.h"

namespace {
// A help service that appends each topic shown, and -1 for a search, to a list the fixture owns;
// that list must outlive it.
class RecordingHelp : public HelpService {
public:
    QList<int>* topics;
    explicit RecordingHelp(QList<int>* t) : topics(t) {}
    void showTopic(int topic) override { topics->append(topic); }
    void showSearch(const QString&) override { topics->append(-1); }
};

// Settings in folders of the test's own, a data folder holding a database file and a shared
// settings file, and the options dialog over them. Connecting records the data folder it was for.
class OptionsDialogTest : public ::testing::Test {
protected:
    // Writes a database file and a shared file with known values into the data folder, and a
    // machine file naming that folder, before TConfig::Initialize reads them. The ASSERT stops the
    // test if Initialize did not settle on this data folder. The help service is replaced for the
    // test and reset in TearDown.
    void SetUp() override {
        writeBytes(dataFolder() + "presenzo.mdb", "database");
        writeIni(dataFolder() + "Presenzo.ini",
                 "[Options]\nHTMLSchedulePath=" + at("export/") +
                     "\nMinRowHeight=30\nAutoRefresh=1\nRefreshRate=45\nAutoExport=0\nExportRate=120\n"
                     "Security=0\nFont=DejaVu Sans\nFontSize=9\n"
                     "[Scheduler]\nStartTime=08:30:00\nEndTime=18:00:00\nInterval=30\n");
        writeIni(machineFile(), "[Options]\nDataPath=" + dataFolder() + "\n");
        config = std::make_unique<TConfig>();
        config->Initialize();
        ASSERT_EQ(config->DataPath, dataFolder());
        setHelpService(std::make_unique<RecordingHelp>(&helpTopics));
    }
    void TearDown() override { setHelpService(nullptr); }

    // All paths are under the ScopedServices root; machineFile and userFile are where the tests
    // read the machine and user settings.
    QString at(const QString& relative) const { return services.root() + "/" + relative; }
    QString dataFolder() const { return at("data/"); }
    QString machineFile() const { return at("shared/Documents/Quorvane/Presenzo.ini"); }
    QString userFile() const { return at("home/Documents/Quorvane/Presenzo.ini"); }
    QString shared(const QString& section, const QString& key, const QString& folder = QString()) const {
        return IniFile((folder.isEmpty() ? dataFolder() : folder) + "Presenzo.ini").readString(section, key, "<none>");
    }

    // Builds the dialog the first time it is needed, so a test can change files or config before
    // the dialog reads them. The second argument records the data path each time the dialog
    // connects, and the fourth records and performs each database copy. The dialog is shown and
    // made active so that focus changes and key clicks reach it.
    TfrmConfig& dialog() {
        if (!m_dialog) {
            m_dialog = std::make_unique<TfrmConfig>(
                *config, [this] { connections << config->DataPath; }, nullptr,
                [this](const QString& from, const QString& to) {
                    databaseCopies << from + " > " + to;
                    QFile::copy(from, to);
                });
            m_dialog->show();
            QApplication::setActiveWindow(m_dialog.get());
        }
        return *m_dialog;
    }
    // Finds a child of the dialog by object name and reports a failure naming the control when
    // there is none.
    template <typename T>
    T* control(const char* name) {
        T* found = dialog().findChild<T*>(name);
        if (!found) ADD_FAILURE() << "no control " << name;
        return found;
    }
    // Types into a box and leaves it with Tab, as a user would.
    void typeAndLeave(QLineEdit* box, const QString& text) {
        // Focus comes first and everything is selected, so the typed text replaces the old value;
        // the Tab then moves focus away, which is what sets off the dialog's handling of the box
        // being left.
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    }
    void clickOK() { QTest::mouseClick(control<QPushButton>("OKBtn"), Qt::LeftButton); }
    // Every message box shown so far, each as kind and text joined by "|", such as "Warning|...".
    QStringList messages() { return scripted->messages(); }

    ScopedServices services;
    ScopedPrompts scripted;
    std::unique_ptr<TConfig> config;
    QStringList connections;
    QStringList databaseCopies;  // the database goes through the copy the window hands in
    QList<int> helpTopics;

private:
    // Made on the first call to dialog(). It is declared after config and the recording lists, so
    // it is destroyed before the things its callbacks and its reference to config use.
    std::unique_ptr<TfrmConfig> m_dialog;
};
}  // namespace

// The shared file is rewritten after SetUp's Initialize, so these checks show that the dialog
// reads the file when it opens instead of using the config's earlier values. HTMLSchedulePath is
// absent from the new file, and the export box then shows the data folder.
TEST_F(OptionsDialogTest, ShowsTheSharedFileAsItIsNowWithItsTextsAndHints) {
    // Another workstation changed the shared file after this one started.
    writeIni(dataFolder() + "Presenzo.ini",
             "[Options]\nMinRowHeight=33\nAutoRefresh=0\nRefreshRate=50\nAutoExport=1\nExportRate=75\n"
             "Security=1\nFont=DejaVu Serif\n[Scheduler]\nStartTime=07:15\nEndTime=16:45\nInterval=20\n");
    TfrmConfig& d = dialog();
    EXPECT_EQ(d.objectName(), "frmConfig");
    EXPECT_EQ(d.windowTitle(), "Presenzo Configuration");
    EXPECT_EQ(control<QTimeEdit>("cedtStart")->time(), QTime(7, 15));
    EXPECT_EQ(control<QTimeEdit>("cedtEnd")->time(), QTime(16, 45));
    EXPECT_EQ(control<QLineEdit>("edtInc")->text(), "20");
    EXPECT_EQ(control<QLineEdit>("edtMinRowHeight")->text(), "33");
    EXPECT_EQ(control<QLineEdit>("edtRefreshRate")->text(), "50");
    EXPECT_EQ(control<QLineEdit>("edtExportRate")->text(), "75");
    EXPECT_EQ(control<QLineEdit>("edtHTMLScheduleExportPath")->text(), dataFolder());
    EXPECT_EQ(control<QLineEdit>("diredtDataPath")->text(), dataFolder());
    EXPECT_FALSE(control<QCheckBox>("chkAutoRefresh")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("chkAutoExportHTMLSchedule")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("chkEnableSecurity")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("chkShowTipsAtStartUp")->isChecked());
    EXPECT_EQ(control<QLineEdit>("edtFont")->text(), "DejaVu Serif");
    EXPECT_TRUE(control<QLineEdit>("edtFont")->isReadOnly());
    EXPECT_EQ(d.font().family(), "DejaVu Serif");

    // The schedule page is the first tab and the one shown on opening.
    auto* pages = control<QTabWidget>("PageControl1");
    EXPECT_EQ(pages->tabText(0), "Schedule");
    EXPECT_EQ(pages->tabText(1), "General");
    EXPECT_EQ(pages->currentWidget()->objectName(), "tsSchedule");

    const struct {
        const char* name;
        const char* hint;
    } hints[] = {
        {"cedtStart", "Time of first available schedule slot"},
        {"cedtEnd", "Time of last available schedule slot"},
        {"edtInc", "The number of intervals in an hour"},
        {"chkAutoRefresh", "Automatically refresh schedule"},
        {"edtRefreshRate", "Refresh interval in seconds"},
        {"edtMinRowHeight", "Height of the grid line rows in the scheduler grid"},
        {"edtHTMLScheduleExportPath", "Path where the schedule will be exported to"},
        {"chkAutoExportHTMLSchedule", "Aautomatically export schedule to HTML file"},
        {"edtExportRate", "Export interval in seconds"},
        {"diredtDataPath", "Path where data files are stored"},
        {"chkEnableSecurity", "Turn on security features"},
        {"chkShowTipsAtStartUp", "Show helpful tips on program start"},
        {"edtFont", "The font used in the scheduler grid"},
        {"btnFont", "Change Font"},
        {"OKBtn", "Quit and Save Changes"},
        {"CancelBtn", "Quit and Do Not Save Changes"},
        {"HelpBtn", "Get Help"},
    };
    // The control's name is streamed with a failure, so a wrong tooltip is named.
    for (const auto& h : hints) EXPECT_EQ(control<QWidget>(h.name)->toolTip(), h.hint) << h.name;
    EXPECT_EQ(control<QCheckBox>("chkAutoRefresh")->text(), "Auto refresh every");
    EXPECT_EQ(control<QCheckBox>("chkAutoExportHTMLSchedule")->text(), "Auto export every");
    EXPECT_EQ(control<QCheckBox>("chkEnableSecurity")->text(), "Enable Security");
    EXPECT_EQ(control<QCheckBox>("chkShowTipsAtStartUp")->text(), "Show tips at start up");
    EXPECT_EQ(control<QPushButton>("OKBtn")->text(), "&OK");
    EXPECT_TRUE(control<QPushButton>("OKBtn")->isDefault());
    EXPECT_EQ(control<QPushButton>("CancelBtn")->text(), "&Cancel");
    EXPECT_EQ(control<QPushButton>("HelpBtn")->text(), "&Help");
    EXPECT_EQ(control<QLabel>("lblHTMLScheduleExportPath")->text(), "HTML schedule export path:");
    EXPECT_EQ(control<QLabel>("lblDataPath")->text(), "Data Location:");
    // Opening the dialog alone shows no message box.
    EXPECT_EQ(messages(), QStringList());
}

// SetUp leaves AutoRefresh on and AutoExport off, so the refresh rate starts enabled and the four
// export controls disabled; one click on each box reverses both states.
TEST_F(OptionsDialogTest, TickBoxesEnableTheirRateBoxes) {
    auto* refresh = control<QCheckBox>("chkAutoRefresh");
    auto* exportBox = control<QCheckBox>("chkAutoExportHTMLSchedule");
    ASSERT_TRUE(refresh->isChecked());
    ASSERT_FALSE(exportBox->isChecked());
    EXPECT_TRUE(control<QLineEdit>("edtRefreshRate")->isEnabled());
    EXPECT_TRUE(control<QLabel>("lblRefreshSeconds")->isEnabled());
    for (const char* name :
         {"edtExportRate", "lblExportSeconds", "lblHTMLScheduleExportPath", "edtHTMLScheduleExportPath"})
        EXPECT_FALSE(control<QWidget>(name)->isEnabled()) << name;

    QTest::mouseClick(refresh, Qt::LeftButton);
    QTest::mouseClick(exportBox, Qt::LeftButton);
    EXPECT_FALSE(control<QLineEdit>("edtRefreshRate")->isEnabled());
    EXPECT_FALSE(control<QLabel>("lblRefreshSeconds")->isEnabled());
    for (const char* name :
         {"edtExportRate", "lblExportSeconds", "lblHTMLScheduleExportPath", "edtHTMLScheduleExportPath"})
        EXPECT_TRUE(control<QWidget>(name)->isEnabled()) << name;
}

// Leaving a number box replaces its text with the first run of digits, with no sign and no leading
// zeros: "-30" gives 30, "x-7y" gives 7, "0042" gives 42, and text without digits gives 0. Each of
// the three boxes gets every case in turn, and no message is shown.
TEST_F(OptionsDialogTest, LeavingANumberBoxKeepsTheAbsoluteFirstInteger) {
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"15 px", "15"}, {"-30", "30"}, {"no digits", "0"}, {"x-7y", "7"}, {"- 5", "5"}, {"0042", "42"}};
    for (const char* name : {"edtInc", "edtRefreshRate", "edtMinRowHeight"}) {
        auto* box = control<QLineEdit>(name);
        for (const auto& c : cases) {
            typeAndLeave(box, c.typed);
            EXPECT_EQ(box->text(), c.shown) << name << " " << c.typed;
        }
    }
    EXPECT_EQ(messages(), QStringList());
}

// The 15 the box was reduced to is what OK writes to the shared file and to config.
TEST_F(OptionsDialogTest, TypedRowHeightWithUnitIsSavedAsTheNumber) {
    typeAndLeave(control<QLineEdit>("edtMinRowHeight"), "15 px");
    EXPECT_EQ(control<QLineEdit>("edtMinRowHeight")->text(), "15");
    clickOK();
    EXPECT_EQ(dialog().result(), QDialog::Accepted);
    EXPECT_EQ(shared("Options", "MinRowHeight"), "15");
    EXPECT_EQ(config->MinRowHeight, 15);
}

// A row height of 0, or a text without digits (which reads as 0), would give unreadable rows on
// every workstation: OK refuses it on the schedule page and nothing is saved.
TEST_F(OptionsDialogTest, ARowHeightOfZeroOrWithoutDigitsIsRefused) {
    // Counts the messages expected so far, since messages() keeps growing across the loop.
    int shown = 0;
    for (const char* typed : {"0", "no digits", "px"}) {
        SCOPED_TRACE(typed);
        const QByteArray before = readBytes(dataFolder() + "Presenzo.ini");
        auto* box = control<QLineEdit>("edtMinRowHeight");
        // setText does not leave the box, so the raw value reaches OK. Making the General page
        // current shows that OK switches back to the schedule page.
        box->setText(typed);
        control<QTabWidget>("PageControl1")->setCurrentIndex(1);
        scripted->expectMessages(1);
        clickOK();
        ASSERT_EQ(messages().size(), ++shown);
        EXPECT_EQ(messages().last(), "Warning|Min row height must be a number of pixels greater than 0.");
        EXPECT_TRUE(dialog().isVisible());
        EXPECT_EQ(control<QTabWidget>("PageControl1")->currentWidget()->objectName(), "tsSchedule");
        EXPECT_EQ(readBytes(dataFolder() + "Presenzo.ini"), before);
        // 30 is SetUp's MinRowHeight, so the refused OK left config unchanged.
        EXPECT_EQ(config->MinRowHeight, 30);
    }
    // 1 is accepted, so the check refuses only values below it.
    typeAndLeave(control<QLineEdit>("edtMinRowHeight"), "1");
    clickOK();
    EXPECT_EQ(dialog().result(), QDialog::Accepted);
    EXPECT_EQ(shared("Options", "MinRowHeight"), "1");
}

// Moving focus from the pickers to another control with the end before the start shows a warning
// and leaves the dialog open.
TEST_F(OptionsDialogTest, LeavingATimePickerWarnsWhenTheEndIsEarlier) {
    auto* start = control<QTimeEdit>("cedtStart");
    auto* end = control<QTimeEdit>("cedtEnd");
    scripted->expectMessages(1);
    start->setFocus();
    start->setTime(QTime(10, 0));
    end->setTime(QTime(9, 0));
    control<QLineEdit>("edtInc")->setFocus();
    EXPECT_EQ(messages(), QStringList{"Warning|Cannot have a start time earlier than the end time."});
    EXPECT_TRUE(dialog().isVisible());
}

// An end one minute before the start is enough to refuse OK. Neither the shared nor the user file
// changes, config keeps SetUp's 08:30 start, and the schedule page is brought forward.
TEST_F(OptionsDialogTest, OkWithTheEndBeforeTheStartStaysOpenOnTheSchedulePageAndSavesNothing) {
    const QByteArray before = readBytes(dataFolder() + "Presenzo.ini");
    const QByteArray userBefore = readBytes(userFile());
    control<QTimeEdit>("cedtStart")->setTime(QTime(12, 0));
    control<QTimeEdit>("cedtEnd")->setTime(QTime(11, 59));
    control<QTabWidget>("PageControl1")->setCurrentIndex(1);
    scripted->expectMessages(1);
    clickOK();
    EXPECT_EQ(messages(), QStringList{"Warning|The schedule Start Time cannot be later than the End Time."});
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_EQ(control<QTabWidget>("PageControl1")->currentWidget()->objectName(), "tsSchedule");
    EXPECT_EQ(readBytes(dataFolder() + "Presenzo.ini"), before);
    EXPECT_EQ(readBytes(userFile()), userBefore);
    EXPECT_EQ(config->StartTime, QTime(8, 30));
}

// Equal times pass, so only an end strictly before the start is refused; times are saved as
// hh:mm:ss.
TEST_F(OptionsDialogTest, EqualStartAndEndTimesAreAccepted) {
    control<QTimeEdit>("cedtStart")->setTime(QTime(8, 0));
    control<QTimeEdit>("cedtEnd")->setTime(QTime(8, 0));
    clickOK();
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(dialog().result(), QDialog::Accepted);
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(shared("Scheduler", "StartTime"), "08:00:00");
    EXPECT_EQ(shared("Scheduler", "EndTime"), "08:00:00");
}

// A disabled rate box is still saved: 90 is written and loaded while AutoRefresh becomes 0.
TEST_F(OptionsDialogTest, AnUntickedRefreshStillSavesItsRate) {
    typeAndLeave(control<QLineEdit>("edtRefreshRate"), "90");
    QTest::mouseClick(control<QCheckBox>("chkAutoRefresh"), Qt::LeftButton);
    ASSERT_FALSE(control<QLineEdit>("edtRefreshRate")->isEnabled());
    clickOK();
    EXPECT_EQ(shared("Options", "AutoRefresh"), "0");
    EXPECT_EQ(shared("Options", "RefreshRate"), "90");
    EXPECT_EQ(config->RefreshRate, 90);
    EXPECT_FALSE(config->AutoRefresh);
}

// Changes one control of each kind and checks each file. The schedule and options go to the shared
// file, the export folder is created on OK, the unchanged data path stays in the machine file, and
// the unticked tips box goes to the user file as ShowTips=0. The data folder is unchanged, so no
// connection is made.
TEST_F(OptionsDialogTest, OkWritesEveryControlToItsFile) {
    control<QTimeEdit>("cedtStart")->setTime(QTime(7, 0));
    control<QTimeEdit>("cedtEnd")->setTime(QTime(19, 0));
    typeAndLeave(control<QLineEdit>("edtInc"), "15");
    QTest::mouseClick(control<QCheckBox>("chkAutoExportHTMLSchedule"), Qt::LeftButton);
    typeAndLeave(control<QLineEdit>("edtExportRate"), "300");
    QTest::mouseClick(control<QCheckBox>("chkEnableSecurity"), Qt::LeftButton);
    QTest::mouseClick(control<QCheckBox>("chkShowTipsAtStartUp"), Qt::LeftButton);
    clickOK();
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(shared("Scheduler", "StartTime"), "07:00:00");
    EXPECT_EQ(shared("Scheduler", "EndTime"), "19:00:00");
    EXPECT_EQ(shared("Scheduler", "Interval"), "15");
    EXPECT_EQ(shared("Options", "AutoExport"), "1");
    EXPECT_EQ(shared("Options", "ExportRate"), "300");
    EXPECT_EQ(shared("Options", "Security"), "1");
    EXPECT_EQ(shared("Options", "HTMLSchedulePath"), at("export/"));
    EXPECT_TRUE(QFileInfo(at("export")).isDir());
    EXPECT_EQ(IniFile(machineFile()).readString("Options", "DataPath", ""), dataFolder());
    EXPECT_EQ(IniFile(userFile()).readString("Defaults", "ShowTips", ""), "0");
    EXPECT_TRUE(connections.isEmpty());
}

// The new folder already holds presenzo.mdb, so OK connects to it without asking, adds the
// trailing slash, and saves it in the machine file. Config then holds that folder's shared
// settings; it has none, so MinRowHeight is the default 24.
TEST_F(OptionsDialogTest, AFolderHoldingADatabaseIsUsedAtOnceWithoutAQuestion) {
    const QString other = at("other/");
    writeBytes(other + "presenzo.mdb", "other database");
    control<QLineEdit>("diredtDataPath")->setText(at("other"));
    clickOK();
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(connections, QStringList{other});
    EXPECT_EQ(config->DataPath, other);
    EXPECT_TRUE(config->ConnectionString.contains(other + "presenzo.mdb"));
    EXPECT_EQ(IniFile(machineFile()).readString("Options", "DataPath", ""), other);
    // The other folder's shared settings are its own (none: the defaults), and nothing was written
    // there since no shared setting was changed.
    EXPECT_EQ(config->MinRowHeight, 24);
    EXPECT_FALSE(QFileInfo::exists(other + "Presenzo.ini"));
}

// A folder without a database, here a nested one not yet made, brings a confirmation. Yes copies
// the database through the callback and the data folder's other top-level files, but not the
// Reports subfolder. The shared settings reach the new folder too, as its StartTime shows.
TEST_F(OptionsDialogTest, AnEmptyFolderAnsweredYesGetsEveryFileButNoSubFolder) {
    writeBytes(dataFolder() + "notes.txt", "notes");
    writeBytes(dataFolder() + "Reports/Time.fr3", "report");
    const QString fresh = at("fresh/nested/");
    control<QLineEdit>("diredtDataPath")->setText(fresh);
    scripted->answers.enqueue(mb::IDYES);
    clickOK();
    EXPECT_EQ(messages(), QStringList{"Confirmation|There are no data tables in " + fresh + " Copy data there now?"});
    EXPECT_EQ(databaseCopies, QStringList{dataFolder() + "presenzo.mdb > " + fresh + "presenzo.mdb"});
    EXPECT_EQ(readBytes(fresh + "presenzo.mdb"), "database");
    EXPECT_TRUE(QFileInfo::exists(fresh + "notes.txt"));
    EXPECT_FALSE(QFileInfo::exists(fresh + "Reports"));
    EXPECT_EQ(connections, QStringList{fresh});
    EXPECT_EQ(config->DataPath, fresh);
    EXPECT_EQ(shared("Scheduler", "StartTime", fresh), "08:30:00");
    EXPECT_EQ(dialog().result(), QDialog::Accepted);
}

// Answering no still switches to the folder, connects and saves it, after a second message warning
// that the board will be empty.
TEST_F(OptionsDialogTest, DecliningTheCopyWarnsThatTheBoardWillBeEmpty) {
    const QString empty = at("empty/");
    QDir().mkpath(empty);
    control<QLineEdit>("diredtDataPath")->setText(empty);
    scripted->answers.enqueue(mb::IDNO);
    scripted->expectMessages(1);
    clickOK();
    ASSERT_EQ(messages().size(), 2);
    EXPECT_EQ(messages()[0], "Confirmation|There are no data tables in " + empty + " Copy data there now?");
    EXPECT_EQ(messages()[1],
              "Warning|There is no database in " + empty + ". The board will be empty until a database is there.");
    EXPECT_FALSE(QFileInfo::exists(empty + "presenzo.mdb"));
    EXPECT_EQ(connections, QStringList{empty});
    EXPECT_EQ(IniFile(machineFile()).readString("Options", "DataPath", ""), empty);
}

// The data path text is unchanged, but its folder is removed after the dialog opens. OK names the
// folder in a warning, switches to the General page with the path selected, and does not connect.
// It still saves the machine file and closes as accepted.
TEST_F(OptionsDialogTest, AnUnchangedDataFolderThatIsGoneIsNamedButTheSettingsAreSaved) {
    const QString gone = dataFolder();
    // The data folder disappears while the dialog is open; the shared file goes with it.
    dialog();
    QDir(gone).removeRecursively();
    control<QTabWidget>("PageControl1")->setCurrentIndex(0);
    scripted->expectMessages(2);
    clickOK();
    ASSERT_GE(messages().size(), 1);
    EXPECT_EQ(messages()[0], "Warning|" + gone + " is not a valid data path.");
    EXPECT_EQ(control<QTabWidget>("PageControl1")->currentWidget()->objectName(), "tsGeneral");
    EXPECT_EQ(control<QLineEdit>("diredtDataPath")->selectedText(), gone);
    EXPECT_TRUE(connections.isEmpty());
    EXPECT_EQ(IniFile(machineFile()).readString("Options", "DataPath", ""), gone);
    EXPECT_EQ(dialog().result(), QDialog::Accepted);
}

// A cleared export box is saved as "/" with no message.
TEST_F(OptionsDialogTest, AnEmptyExportFolderIsSavedAsTheRoot) {
    control<QLineEdit>("edtHTMLScheduleExportPath")->clear();
    clickOK();
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(shared("Options", "HTMLSchedulePath"), "/");
}

// The export folder cannot be made under a plain file, so OK warns and shows the schedule page; it
// still saves the path with a slash added and accepts the dialog.
TEST_F(OptionsDialogTest, AnExportFolderThatCannotBeMadeIsNamedButTheSettingsAreSaved) {
    writeBytes(at("plain-file"), "x");
    const QString impossible = at("plain-file/export");
    control<QLineEdit>("edtHTMLScheduleExportPath")->setText(impossible);
    control<QTabWidget>("PageControl1")->setCurrentIndex(1);
    scripted->expectMessages(1);
    clickOK();
    EXPECT_EQ(messages(), QStringList{"Warning|" + impossible + " is not a valid path."});
    EXPECT_EQ(control<QTabWidget>("PageControl1")->currentWidget()->objectName(), "tsSchedule");
    EXPECT_EQ(shared("Options", "HTMLSchedulePath"), impossible + "/");
    EXPECT_EQ(dialog().result(), QDialog::Accepted);
}

// Each file's path is replaced by a folder so no write can succeed. The three error messages come
// in the order shared, machine, user, so one failure does not stop the later writes, and the
// dialog still closes as accepted.
TEST_F(OptionsDialogTest, TheThreeFilesAreSavedInOrderAndAFailureStillCloses) {
    dialog();
    // Folders where the files should be: none of the three can be written.
    for (const QString& file : {dataFolder() + "Presenzo.ini", machineFile(), userFile()}) {
        QFile::remove(file);
        QDir().mkpath(file);
    }
    scripted->expectMessages(3);
    clickOK();
    ASSERT_EQ(scripted->shown.size(), 3);
    EXPECT_EQ(scripted->shown[0].caption, "Global settings write error");
    EXPECT_EQ(scripted->shown[1].caption, "Machine settings write error");
    EXPECT_EQ(scripted->shown[2].caption, "User settings write error");
    EXPECT_EQ(dialog().result(), QDialog::Accepted);
}

// Cancel writes no file, changes no config value, makes no connection and creates no folder for
// the typed data path.
TEST_F(OptionsDialogTest, CancelLeavesTheFilesAsTheyWere) {
    const QByteArray sharedBefore = readBytes(dataFolder() + "Presenzo.ini");
    const QByteArray machineBefore = readBytes(machineFile());
    typeAndLeave(control<QLineEdit>("edtMinRowHeight"), "99");
    control<QLineEdit>("diredtDataPath")->setText(at("elsewhere"));
    QTest::mouseClick(control<QPushButton>("CancelBtn"), Qt::LeftButton);
    EXPECT_EQ(dialog().result(), QDialog::Rejected);
    EXPECT_EQ(readBytes(dataFolder() + "Presenzo.ini"), sharedBefore);
    EXPECT_EQ(readBytes(machineFile()), machineBefore);
    EXPECT_EQ(config->MinRowHeight, 30);
    EXPECT_EQ(config->DataPath, dataFolder());
    EXPECT_TRUE(connections.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(at("elsewhere")));
}

// An interval too large to read makes OK show one warning naming the value. It leaves the shared
// file, config and the open dialog as they were, with SchedInterval still 30.
TEST_F(OptionsDialogTest, ANumberTooLargeToReadStopsOkBeforeAnythingChanges) {
    auto* interval = control<QLineEdit>("edtInc");
    interval->setText("99999999999");
    const QByteArray before = readBytes(dataFolder() + "Presenzo.ini");
    // The box keeps the focus and the text; leaving it when the dialog closes says so once more.
    scripted->allowUnscripted();
    clickOK();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith("Warning|")) << messages()[0].toStdString();
    EXPECT_TRUE(messages()[0].contains("99999999999"));
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_EQ(readBytes(dataFolder() + "Presenzo.ini"), before);
    EXPECT_EQ(config->SchedInterval, 30);
    EXPECT_EQ(config->StartTime, QTime(8, 30));
}

// The scripted chooser applies a bold serif face at 20 points and then answers with an italic mono
// face at 11. The preview takes the applied face and boldness but keeps the dialog's own size. OK
// saves the chosen face and size, FontStyle 2 for the italic choice, and FontColor 255 from the
// red colour answer.
TEST_F(OptionsDialogTest, TheFontDialogPreviewsTheFaceAndOkStoresFontAndColour) {
    TfrmConfig& d = dialog();
    const qreal sizeBefore = d.font().pointSizeF();
    QFont applied("DejaVu Serif", 20);
    applied.setBold(true);
    scripted->fontsApplied = {applied};
    QFont chosen("DejaVu Sans Mono", 11);
    chosen.setItalic(true);
    scripted->fontAnswers.enqueue(chosen);
    scripted->colorAnswers.enqueue(QColor(255, 0, 0));
    QTest::mouseClick(control<QToolButton>("btnFont"), Qt::LeftButton);
    // Apply showed the face in the window's own size; the chooser's answer is what OK keeps.
    EXPECT_EQ(control<QLineEdit>("edtFont")->text(), "DejaVu Sans Mono");
    EXPECT_EQ(d.font().family(), "DejaVu Serif");
    EXPECT_TRUE(d.font().bold());
    EXPECT_EQ(d.font().pointSizeF(), sizeBefore);
    clickOK();
    EXPECT_EQ(shared("Options", "Font"), "DejaVu Sans Mono");
    EXPECT_EQ(shared("Options", "FontSize"), "11");
    EXPECT_EQ(shared("Options", "FontStyle"), "2");
    EXPECT_EQ(shared("Options", "FontColor"), "255");
}

// With no font answer queued, only the font chooser is shown, with no colour one, and the face
// shown and saved stays DejaVu Sans.
TEST_F(OptionsDialogTest, CancellingTheFontDialogKeepsTheFont) {
    QTest::mouseClick(control<QToolButton>("btnFont"), Qt::LeftButton);
    ASSERT_EQ(scripted->shown.size(), 1);
    EXPECT_EQ(scripted->shown[0].kind, "font");
    EXPECT_EQ(control<QLineEdit>("edtFont")->text(), "DejaVu Sans");
    clickOK();
    EXPECT_EQ(shared("Options", "Font"), "DejaVu Sans");
}

// The browse action opens a folder chooser starting at the current text, and the chosen folder is
// put in with a trailing slash. A second browse, with no answer queued, leaves the text as it is.
TEST_F(OptionsDialogTest, BrowsingForAFolderFillsTheBox) {
    auto* box = control<FolderEdit>("diredtDataPath");
    scripted->fileAnswers.enqueue(at("chosen"));
    box->browseAction()->trigger();
    ASSERT_EQ(scripted->shown.size(), 1);
    EXPECT_EQ(scripted->shown[0].kind, "folder");
    EXPECT_EQ(scripted->shown[0].caption, "Select Directory");
    EXPECT_EQ(scripted->shown[0].text, dataFolder());
    EXPECT_EQ(box->text(), at("chosen/"));
    box->browseAction()->trigger();  // cancelled: the box keeps its text
    EXPECT_EQ(box->text(), at("chosen/"));
}

// The Help button shows the dialog's topic. HelpTopicFor gives the controls checked on each page
// that page's topic, and OKBtn gets the dialog's.
TEST_F(OptionsDialogTest, HelpShowsTheDialogsTopicAndPagesCarryTheirOwn) {
    QTest::mouseClick(control<QPushButton>("HelpBtn"), Qt::LeftButton);
    EXPECT_EQ(helpTopics, QList<int>{60});
    EXPECT_EQ(HelpTopicFor(&dialog()), 60);
    EXPECT_EQ(HelpTopicFor(control<QLineEdit>("edtInc")), 70);
    EXPECT_EQ(HelpTopicFor(control<QCheckBox>("chkEnableSecurity")), 80);
    EXPECT_EQ(HelpTopicFor(control<QPushButton>("OKBtn")), 60);
}

// Language is set before dialog() first builds the dialog, so the file in the data folder's
// Languages is read then; controls without a key keep their built-in texts.
TEST_F(OptionsDialogTest, TheDialogTakesItsTextsFromTheDataFoldersLanguageFile) {
    writeIni(dataFolder() + "Languages/Deutsch.lng",
             "[Translations]\nfrmConfig.Caption=Presenzo-Einstellungen\n"
             "frmConfig.chkEnableSecurity.Caption=Sicherheit einschalten\n"
             "frmConfig.OKBtn.Hint=Beenden und speichern\n");
    config->Language = "Deutsch";
    TfrmConfig& d = dialog();
    EXPECT_EQ(d.windowTitle(), "Presenzo-Einstellungen");
    EXPECT_EQ(control<QCheckBox>("chkEnableSecurity")->text(), "Sicherheit einschalten");
    EXPECT_EQ(control<QPushButton>("OKBtn")->toolTip(), "Beenden und speichern");
    EXPECT_EQ(control<QCheckBox>("chkAutoRefresh")->text(), "Auto refresh every");
}

// With the language SetUp leaves, English.lng is not read even though it exists, and no message is
// shown.
TEST_F(OptionsDialogTest, EnglishNeedsNoLanguageFile) {
    writeIni(dataFolder() + "Languages/English.lng", "[Translations]\nfrmConfig.Caption=Wrong\n");
    EXPECT_EQ(dialog().windowTitle(), "Presenzo Configuration");
    EXPECT_EQ(messages(), QStringList());
}

// The combo lists English first and then each .lng file by its base name, skipping other files.
// Choosing one and pressing OK saves it in the shared file and in config.
TEST_F(OptionsDialogTest, ListsTheLanguagesOfTheDataFolderAndSavesTheOneChosen) {
    QDir().mkpath(dataFolder() + "Languages");
    for (const char* name : {"Italiano", "Deutsch"}) writeIni(dataFolder() + "Languages/" + name + ".lng", "[Translations]\n");
    writeIni(dataFolder() + "Languages/notes.txt", "");
    auto* languages = control<QComboBox>("cboLanguage");
    ASSERT_NE(languages, nullptr);
    QStringList listed;
    for (int i = 0; i < languages->count(); ++i) listed << languages->itemText(i);
    // English first, then every language file of the data folder (and those the program ships).
    EXPECT_EQ(listed.first(), "English");
    EXPECT_TRUE(listed.contains("Italiano"));
    EXPECT_TRUE(listed.contains("Deutsch"));
    EXPECT_FALSE(listed.contains("notes"));
    EXPECT_EQ(languages->currentText(), "English");
    languages->setCurrentText("Italiano");
    QTest::mouseClick(control<QPushButton>("OKBtn"), Qt::LeftButton);
    EXPECT_EQ(shared("Options", "Language"), "Italiano");
    EXPECT_EQ(config->Language, "Italiano");
}
