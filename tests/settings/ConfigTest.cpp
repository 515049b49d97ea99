/*
 * Tests check how TConfig finds its folders, reads its settings files and saves them again.
 * ScopedServices gives each test a fake set of system folders under a fresh root, and
 * ScopedPrompts counts any message box that is shown. Each test writes files with writeIni or
 * writeBytes, calls Initialize or a Load or Save method, and then checks the public fields.
 * Problems are expected to come back as SettingsNotice entries from TakeNotices, not as prompts,
 * so many tests also check that the prompt count stays at zero. SetUp moves into an empty current
 * folder and TearDown restores the old one, so tests can check that nothing is written there.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <optional>

#include "FileRights.h"
#include "ScriptedPrompts.h"
#include "SettingsFiles.h"
#include "TestServices.h"
#include "settings/Config.h"
#include "settings/IniFile.h"
#include "settings/Localizer.h"
#include "util/Errors.h"
#include "util/TextFiles.h"

namespace {
// Each test gets its own folders (documents, shared documents, application data, state, program
// folder) and runs in a current folder of its own, where nothing may be written.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The previous folder is saved before changing it, so TearDown can restore it for whatever
        // runs after this test.
        m_previousFolder = QDir::currentPath();
        QDir().mkpath(at("cwd"));
        QDir::setCurrent(at("cwd"));
    }
    void TearDown() override { QDir::setCurrent(m_previousFolder); }

    // Every path the tests build is relative to the root of this fixture's ScopedServices, so
    // cases never touch each other's files.
    QString at(const QString& relative) const { return services.root() + "/" + relative; }
    // These expected paths end with a separator, matching how TConfig's folder fields are compared
    // throughout.
    QString userFolder() const { return at("home/Documents/Quorvane/"); }
    QString machineFolder() const { return at("shared/Documents/Quorvane/"); }
    QString appFolder() const { return at("app/"); }
    QString userFile() const { return userFolder() + "Presenzo.ini"; }
    QString machineFile() const { return machineFolder() + "Presenzo.ini"; }

    // A data folder with a shared settings file, named in the machine file.
    QString useDataFolder(const QString& sharedText) {
        const QString data = at("data/");
        writeIni(data + "Presenzo.ini", sharedText);
        writeIni(machineFile(), "[Options]\nDataPath=" + data + "\n");
        return data;
    }

    // Returns a freshly initialized config, so every call rereads all files from disk. Tests call
    // it twice to see the effect of files left behind by the first call.
    std::unique_ptr<TConfig> initialized() {
        auto config = std::make_unique<TConfig>();
        config->Initialize();
        return config;
    }

    // Declared before the prompts so the fake folders exist before anything is shown, and are torn
    // down after it.
    ScopedServices services;
    ScopedPrompts scripted;

private:
    QString m_previousFolder;
};
}  // namespace

TEST_F(ConfigTest, FindsTheFoldersAndMakesThem) {
    // Nothing is set up beforehand, so this is a first start on a machine with no settings files
    // at all.
    auto config = initialized();
    EXPECT_EQ(config->AppPath, appFolder());
    EXPECT_EQ(config->UserDataPath, userFolder());
    EXPECT_EQ(config->MachineDataPath, machineFolder());
    EXPECT_TRUE(QFileInfo(userFolder()).isDir());
    EXPECT_TRUE(QFileInfo(machineFolder()).isDir());
    EXPECT_EQ(config->UserIniFile, userFile());
    EXPECT_EQ(config->MachineIniFile, machineFile());
    // An empty current folder shows that no file or folder was created relative to it.
    EXPECT_TRUE(QDir(at("cwd")).isEmpty());
    // A clean start writes no error log.
    EXPECT_FALSE(QFileInfo::exists(at("home/State/Presenzo/PresenzoErrors.log")));
    EXPECT_EQ(scripted->messageCount(), 0);
}

TEST_F(ConfigTest, MissingFoldersAreLoggedQuietlyAndFallBack) {
    // Each case removes some system folders and lists the paths expected afterwards. Paths are
    // relative to that case's own root. The log column gives the exact lines expected in the error
    // log.
    const struct {
        const char* name;
        bool documents;
        bool sharedDocuments;
        const char* userPath;
        const char* machinePath;
        QStringList log;
    } cases[] = {
        {"no documents",
         false,
         true,
         "windows/",
         "shared/Documents/Quorvane/",
         {"Could not locate My Documents folder"}},
        // A machine-wide folder the user may not write is the usual case, not an error.
        {"no shared documents", true, false, "home/Documents/Quorvane/", "home/Documents/Quorvane/Quorvane/", {}},
        {"neither", false, false, "windows/", "windows/Quorvane/", {"Could not locate My Documents folder"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses its own services and prompts, so the folder removals below do not leak
        // into later cases or into the fixture's services.
        ScopedServices own;
        ScopedPrompts quiet;
        const QString root = own.root() + "/";
        // The current folder is moved to this case's root, so the check below can see whether the
        // log was wrongly written there.
        QDir::setCurrent(own.root());
        // Removing the entry makes the fake system report that folder as unknown.
        if (!c.documents) own.system().folders.remove(platform::CSIDL_PERSONAL);
        if (!c.sharedDocuments) own.system().folders.remove(platform::CSIDL_COMMON_DOCUMENTS);

        TConfig config;
        config.Initialize();
        // With no documents folder, the user path falls back to a folder under the "windows/"
        // entry of the fake root.
        EXPECT_EQ(config.UserDataPath, root + c.userPath);
        EXPECT_EQ(config.MachineDataPath, root + c.machinePath);
        // The machine folder is created even when it is a fallback under the user folder.
        EXPECT_TRUE(QFileInfo(config.MachineDataPath).isDir());
        // With no machine file, DataPath is always the default sub-folder of MachineDataPath.
        EXPECT_EQ(config.DataPath, root + c.machinePath + "Presenzo/");
        // Only the missing documents folder is logged. A missing shared documents folder leaves
        // the log empty, as the "no shared documents" case shows.
        EXPECT_EQ(ReadTextLines(root + "home/State/Presenzo/PresenzoErrors.log").lines, c.log);
        EXPECT_FALSE(QFileInfo::exists(root + "PresenzoErrors.log"));
        EXPECT_EQ(quiet->messageCount(), 0);
        // Moving back into the fixture's folder before `own` is destroyed means the current folder
        // never points into a removed root.
        QDir::setCurrent(at("cwd"));
    }
}

TEST_F(ConfigTest, ChoosesTheDataFolderFirstMatchWins) {
    // Each case places database files and a DataPath value, then expects one folder and the
    // DataPathOrigin that reports which rule chose it.
    const struct {
        const char* name;
        bool databaseInProgramFolder;
        bool databaseInDataSubFolder;
        std::optional<QString> storedDataPath;  // "{root}" stands for the test's folder
        QString expected;                       // "{machine}" stands for MachineDataPath
        DataPathOrigin origin;
    } cases[] = {
        {"program folder", true, false, "{root}/elsewhere/", "{root}/app/", DataPathOrigin::ProgramFolder},
        {"program folder before Data", true, true, "{root}/elsewhere/", "{root}/app/", DataPathOrigin::ProgramFolder},
        {"Data sub-folder", false, true, "{root}/elsewhere/", "{root}/app/Data/", DataPathOrigin::ProgramDataFolder},
        {"machine file", false, false, "{root}/elsewhere/", "{root}/elsewhere/", DataPathOrigin::MachineSetting},
        {"machine file without separator", false, false, "{root}/elsewhere", "{root}/elsewhere/",
         DataPathOrigin::MachineSetting},
        {"empty value", false, false, "", "{machine}Presenzo/", DataPathOrigin::Default},
        {"backslash alone", false, false, "\\", "{machine}Presenzo/", DataPathOrigin::Default},
        {"slash alone", false, false, "/", "{machine}Presenzo/", DataPathOrigin::Default},
        {"no key", false, false, std::nullopt, "{machine}Presenzo/", DataPathOrigin::Default},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedServices own;
        const QString root = own.root();
        // Placeholders are filled with this case's own root. For example "{machine}Presenzo/"
        // becomes the root followed by "/shared/Documents/Quorvane/Presenzo/".
        auto fill = [&](QString text) {
            return text.replace("{root}", root).replace("{machine}", root + "/shared/Documents/Quorvane/");
        };
        // A database file in the program folder wins over every other rule, even when the Data
        // sub-folder also has one and the machine file names another folder.
        if (c.databaseInProgramFolder) writeBytes(root + "/app/presenzo.mdb", "db");
        if (c.databaseInDataSubFolder) writeBytes(root + "/app/Data/presenzo.mdb", "db");
        // The machine file is always written, either with or without the DataPath key, so the "no
        // key" case still has an [Options] section.
        writeIni(root + "/shared/Documents/Quorvane/Presenzo.ini",
                 c.storedDataPath ? "[Options]\nDataPath=" + fill(*c.storedDataPath) + "\n" : "[Options]\n");

        TConfig config;
        config.Initialize();
        const QString expected = fill(c.expected);
        EXPECT_EQ(config.DataPath, expected);
        EXPECT_EQ(config.DataPathFrom, c.origin);
        // ReportsPath and the connection string are derived from the chosen DataPath, so a wrong
        // choice shows up in all three fields.
        EXPECT_EQ(config.ReportsPath, expected + "Reports/");
        EXPECT_EQ(config.ConnectionString, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + expected +
                                               "presenzo.mdb;Mode = ReadWrite;Persist Security Info=False");
    }
}

TEST_F(ConfigTest, MovesAnOldUserFileUnlessOneIsAlreadyThere) {
    const QString oldFile = at("home/AppData/Quorvane/Presenzo.ini");
    // An old user file exists only in the older application-data location, and the new user file
    // does not exist yet.
    writeIni(oldFile, "[Defaults]\nLastLogin=From old place\n");
    auto moved = initialized();
    // On the first start the old file is moved, not copied, and its values are read from the new
    // place.
    EXPECT_FALSE(QFileInfo::exists(oldFile));
    EXPECT_EQ(moved->LastLogin, "From old place");

    // Now a user file exists, so this second old file is left where it is and its value is
    // ignored.
    writeIni(oldFile, "[Defaults]\nLastLogin=Second old file\n");
    auto kept = initialized();
    EXPECT_TRUE(QFileInfo::exists(oldFile));
    EXPECT_EQ(kept->LastLogin, "From old place");
}

TEST_F(ConfigTest, MovesAnOldMachineFileUnlessOneIsAlreadyThere) {
    // The old machine file names a data folder. After the move, that DataPath proves the moved
    // file was read.
    const QString oldFile = at("shared/AppData/Quorvane/Presenzo.ini");
    writeIni(oldFile, "[Options]\nDataPath=" + at("old-data/") + "\n");
    auto moved = initialized();
    EXPECT_FALSE(QFileInfo::exists(oldFile));
    EXPECT_TRUE(QFileInfo::exists(machineFile()));
    EXPECT_EQ(moved->DataPath, at("old-data/"));

    // A machine file already exists, so this second old file stays and the earlier DataPath is
    // kept.
    writeIni(oldFile, "[Options]\nDataPath=" + at("other-data/") + "\n");
    auto kept = initialized();
    EXPECT_TRUE(QFileInfo::exists(oldFile));
    EXPECT_EQ(kept->DataPath, at("old-data/"));
}

TEST_F(ConfigTest, MachineFileBecomesTheMissingUserFile) {
    // Only the machine file exists, so Initialize copies it byte for byte as the user file, and
    // the user-level ComponentStyle is read from that copy.
    writeIni(machineFile(), "[Options]\nDataPath=" + at("data/") + "\nComponentStyle=Office XP\n");
    auto copied = initialized();
    EXPECT_EQ(readBytes(userFile()), readBytes(machineFile()));
    EXPECT_EQ(copied->ComponentStyle, "Office XP");

    // Once a user file exists it is no longer replaced, and its own ComponentStyle wins over the
    // machine file's value.
    writeIni(userFile(), "[Options]\nComponentStyle=WindowsXP\n");
    auto own = initialized();
    EXPECT_EQ(own->ComponentStyle, "WindowsXP");
    EXPECT_NE(readBytes(userFile()), readBytes(machineFile()));
}

TEST_F(ConfigTest, LastImportPathFallsBackToTheDataFolder) {
    // The shared text is empty, so only the data folder's location matters here.
    const QString data = useDataFolder("");
    QDir().mkpath(at("imports"));
    const struct {
        const char* name;
        // A value of std::nullopt writes the [Defaults] section without the key. An empty string
        // writes the key with nothing after '='.
        std::optional<QString> stored;
        QString expected;
    } cases[] = {
        {"existing folder", at("imports/"), at("imports/")},
        {"missing folder", at("gone/"), data},
        {"empty", QString(""), data},
        {"no key", std::nullopt, data},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The user file is rewritten for each case, and each initialized() call reads it again.
        writeIni(userFile(), c.stored ? "[Defaults]\nLastImportPath=" + *c.stored + "\n" : "[Defaults]\n");
        EXPECT_EQ(initialized()->LastImportPath, c.expected);
    }
}

TEST_F(ConfigTest, MissingFilesGiveTheDefaults) {
    auto config = initialized();
    // With no files at all, DataPath is the default sub-folder under the machine folder, and
    // HTMLSchedulePath and LastImportPath both take the same value.
    const QString data = machineFolder() + "Presenzo/";
    EXPECT_EQ(config->DataPath, data);
    EXPECT_EQ(config->Language, "English");
    EXPECT_EQ(config->Localizer()->LanguageFile, machineFolder() + "Languages/English.lng");
    EXPECT_EQ(config->HTMLSchedulePath, data);
    EXPECT_EQ(config->StartTime, QTime(9, 0));
    EXPECT_EQ(config->EndTime, QTime(17, 0));
    EXPECT_EQ(config->SchedInterval, 60);
    EXPECT_EQ(config->MinRowHeight, 24);
    EXPECT_FALSE(config->AutoRefresh);
    EXPECT_FALSE(config->AutoExport);
    // With no shared file there is nothing to protect, so security is off and the admin counts as
    // logged in. Compare the tests for an empty or unreadable shared file, which turn it on.
    EXPECT_FALSE(config->Security);
    EXPECT_TRUE(config->AdminLoggedIn);
    EXPECT_EQ(config->RefreshRate, 60);
    EXPECT_EQ(config->ExportRate, 60);
    EXPECT_EQ(config->Font.family(), "Segoe UI");
    EXPECT_EQ(config->Font.pointSize(), 8);
    // Zero style bits means the font is neither bold, italic, underlined nor struck out.
    EXPECT_EQ(TConfig::FontStyleBits(config->Font), 0);
    EXPECT_EQ(config->FontColor, QColor(Qt::black));
    EXPECT_TRUE(config->ShowTips);
    EXPECT_EQ(config->StartingTip, 1);
    EXPECT_EQ(config->LastImportPath, data);
    EXPECT_EQ(config->LastLogin, "");
    EXPECT_EQ(config->ComponentStyle, "Office 2010 Blue");
    EXPECT_FALSE(config->LoadGridSizes);
    EXPECT_TRUE(config->CompressBackup);
    EXPECT_FALSE(config->DMDetailView);
    EXPECT_EQ(scripted->messageCount(), 0);
}

TEST_F(ConfigTest, ReadsOnlyTheFourFontStyleBits) {
    // The table shows the bit order: 1 is bold, 2 italic, 4 underline and 8 strike-out. Higher
    // bits are ignored, so 16 sets nothing and 19 (16+2+1) sets bold and italic. -1 has every bit
    // set and so turns on all four.
    const struct {
        int stored;
        bool bold, italic, underline, strikeOut;
    } cases[] = {
        {0, false, false, false, false}, {1, true, false, false, false}, {6, false, true, true, false},
        {8, false, false, false, true},  {15, true, true, true, true},   {16, false, false, false, false},
        {19, true, true, false, false},  {-1, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // FontStyle is a shared setting, so it goes into the data folder's file.
        useDataFolder("[Options]\nFontStyle=" + QString::number(c.stored) + "\n");
        auto config = initialized();
        EXPECT_EQ(config->Font.bold(), c.bold);
        EXPECT_EQ(config->Font.italic(), c.italic);
        EXPECT_EQ(config->Font.underline(), c.underline);
        EXPECT_EQ(config->Font.strikeOut(), c.strikeOut);
    }
}

// The switch that guards every row is never read as off by accident: words for "on" mean on, and
// any other text that is no number means on too, with a warning that names the text.
TEST_F(ConfigTest, SecurityWordsMeanOnAndOtherTextIsOnWithAWarning) {
    const struct {
        const char* stored;
        bool security;
        bool warned;
    } cases[] = {{"1", true, false},   {"0", false, false},   {"2", true, false},  {"0x0", false, false},
                 {"yes", true, false}, {"TRUE", true, false}, {"On", true, false}, {" on ", true, false},
                 {"off", true, true},  {"nein", true, true},  {"", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const QString data = useDataFolder(QString("[Options]\nSecurity=") + c.stored + "\n");
        auto config = initialized();
        EXPECT_EQ(config->Security, c.security);
        // AdminLoggedIn is always the opposite of Security after Initialize in these cases.
        EXPECT_EQ(config->AdminLoggedIn, !c.security);
        const QList<SettingsNotice> notices = config->TakeNotices();
        // ASSERT rather than EXPECT, because the lines below index notices[0].
        ASSERT_EQ(notices.size(), c.warned ? 1 : 0);
        if (!c.warned) continue;
        EXPECT_TRUE(notices[0].warning);
        // The warning quotes the stored text trimmed, for example " on " would be shown as "on".
        // The warning names the shared file's full path.
        EXPECT_EQ(notices[0].text, "The shared settings file " + data + "Presenzo.ini gives Security the value \"" +
                                       QString(c.stored).trimmed() + "\", which is no number: security is on.");
    }
}

// A shared file that is there but says nothing about the options is no fresh install (that has no
// file at all): security is on, nobody is logged in, and the warning names the file.
TEST_F(ConfigTest, AnEmptySharedFileOrOneWithoutOptionsKeepsSecurityOn) {
    // The cases are an empty file, a blank line, a file with only another section, and a key
    // placed before any section header. All four lack an [Options] section.
    for (const char* text : {"", "\n", "[Scheduler]\nInterval=30\n", "Security=0\n"}) {
        SCOPED_TRACE(text);
        const QString data = useDataFolder(text);
        auto config = initialized();
        EXPECT_TRUE(config->Security);
        EXPECT_FALSE(config->AdminLoggedIn);
        const QList<SettingsNotice> notices = config->TakeNotices();
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices[0].warning);
        EXPECT_EQ(notices[0].text, "The shared settings file " + data +
                                       "Presenzo.ini has no [Options] section. Security stays on and nobody is "
                                       "logged in until the file is mended.");
    }
    // Removing the shared file turns this into a fresh install, where security is off and no
    // notice is given.
    QFile::remove(at("data/Presenzo.ini"));
    auto fresh = initialized();
    EXPECT_FALSE(fresh->Security);
    EXPECT_TRUE(fresh->TakeNotices().isEmpty());
}

TEST_F(ConfigTest, GridSectionIsNoticedWhateverItsCase) {
    // The section name is written in lower case here, and LoadGridSizes is still set.
    writeIni(userFile(), "[maingrid]\nCol0=40\n");
    EXPECT_TRUE(initialized()->LoadGridSizes);
}

TEST_F(ConfigTest, LanguageFileLivesUnderTheMachineLanguagesFolder) {
    useDataFolder("[Options]\nLanguage=Deutsch\n");
    EXPECT_EQ(initialized()->Localizer()->LanguageFile, machineFolder() + "Languages/Deutsch.lng");
    // Only the file name of the language is kept, so a value with parent-folder parts still
    // resolves inside the machine Languages folder.
    useDataFolder("[Options]\nLanguage=../../../etc/Deutsch\n");
    EXPECT_EQ(initialized()->Localizer()->LanguageFile, machineFolder() + "Languages/Deutsch.lng");
}

// A mistyped time in the shared file costs that one value, never the keys after it: Security among
// them, which would otherwise stay off and leave everything open to everyone.
TEST_F(ConfigTest, ABadTimeIsReportedAndEveryOtherKeyIsStillRead) {
    // The bad StartTime comes after every [Options] key and before EndTime and Interval. So the
    // test shows that keys after the bad one are read, in its own section too.
    useDataFolder(
        "[Options]\nLanguage=Deutsch\nMinRowHeight=40\nSecurity=1\nFontSize=12\n[Scheduler]\nStartTime=half past\n"
        "EndTime=18:30\nInterval=15\n");
    // A second ScopedPrompts made here counts only what this test's Initialize shows, and that
    // must be nothing.
    ScopedPrompts shown;
    TConfig config;
    // Start-up goes on with a warning: one mistyped time must not stop every workstation.
    EXPECT_NO_THROW(config.Initialize());
    const QList<SettingsNotice> notices = config.TakeNotices();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].caption, "Warning");
    EXPECT_EQ(notices[0].text, "'half past' is not a valid time");
    EXPECT_TRUE(notices[0].warning);
    EXPECT_EQ(shown->messageCount(), 0);
    EXPECT_EQ(config.Language, "Deutsch");
    // The bad StartTime keeps its default of 9:00, while EndTime and Interval, which follow it,
    // are read.
    EXPECT_EQ(config.StartTime, QTime(9, 0));
    EXPECT_EQ(config.EndTime, QTime(18, 30));
    EXPECT_EQ(config.SchedInterval, 15);
    EXPECT_EQ(config.MinRowHeight, 40);
    EXPECT_EQ(config.Font.pointSize(), 12);
    EXPECT_TRUE(config.Security);
    EXPECT_FALSE(config.AdminLoggedIn);
    // Loading the shared file on its own still reports the error to its caller, after reading
    // everything else; the bad time keeps the value it had.
    config.StartTime = QTime(7, 0);
    config.MinRowHeight = 0;
    // Called directly, LoadOptions throws the ConversionError instead of turning it into a notice
    // as Initialize does.
    EXPECT_THROW(config.LoadOptions(), ConversionError);
    EXPECT_EQ(config.StartTime, QTime(7, 0));
    EXPECT_EQ(config.MinRowHeight, 40);
}

// A shared file that exists but cannot be read: Security cannot be known, so it is on and nobody
// is logged in, and the warning says so.
TEST_F(ConfigTest, AnUnreadableSharedFileTurnsSecurityOn) {
    // The stored switch says off, so any result of "on" below comes from the failed read, not from
    // the file.
    const QString data = useDataFolder("[Options]\nSecurity=0\n");
    TConfig config;
    {
        // File mode 0 makes the shared file unreadable only inside this block. The config object
        // outlives the block so it can be checked afterwards.
        ScopedMode closed(data + "Presenzo.ini", 0);
        ScopedOrdinaryFileRights rights;
        config.Initialize();
    }
    EXPECT_TRUE(config.Security);
    EXPECT_FALSE(config.AdminLoggedIn);
    const QList<SettingsNotice> notices = config.TakeNotices();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].warning);
    EXPECT_TRUE(notices[0].text.contains(data + "Presenzo.ini")) << notices[0].text.toStdString();
    EXPECT_TRUE(notices[0].text.endsWith(
        "Security stays on and nobody is logged in until the shared settings file can be read."));

    // Someone logged in keeps their state when a later load fails.
    config.LoginID = "3";
    config.AdminLoggedIn = true;
    {
        ScopedMode closed(data + "Presenzo.ini", 0);
        ScopedOrdinaryFileRights rights;
        EXPECT_THROW(config.LoadOptions(), FileError);
    }
    EXPECT_TRUE(config.Security);
    EXPECT_TRUE(config.AdminLoggedIn);
    // Readable again: the stored switch counts.
    EXPECT_NO_THROW(config.LoadOptions());
    EXPECT_FALSE(config.Security);
}

// An unreadable user file is reported once; the window's placement and column widths are then
// neither read from it nor written back over it.
TEST_F(ConfigTest, AnUnreadableUserFileIsNoticedOnce) {
    // The user file has a grid section. Once the file is readable again, that section sets
    // LoadGridSizes.
    writeIni(userFile(), "[MainGrid]\nCol0=40\n");
    TConfig config;
    {
        ScopedMode closed(userFile(), 0);
        ScopedOrdinaryFileRights rights;
        config.Initialize();
    }
    // UserIniReadable records the failed read, and LoadGridSizes stays false.
    EXPECT_FALSE(config.UserIniReadable);
    EXPECT_FALSE(config.LoadGridSizes);
    const QList<SettingsNotice> notices = config.TakeNotices();
    ASSERT_EQ(notices.size(), 1);
    // The notice is captioned "Write error" although the failure was on reading.
    EXPECT_EQ(notices[0].caption, "Write error");
    // Reloading once the file can be read again clears the flag and finds the grid section.
    config.LoadUserOptions();
    EXPECT_TRUE(config.UserIniReadable);
    EXPECT_TRUE(config.LoadGridSizes);
}

// Setting every stored field, saving all three files, then initializing again shows that each
// field is written to a file that the next start reads.
TEST_F(ConfigTest, EveryStoredFieldSurvivesSaveAndLoad) {
    const QString data = useDataFolder("");
    QDir().mkpath(at("imports"));
    QDir().mkpath(at("moved-data"));
    {
        // The first config is scoped to this block, so nothing in memory carries over to the
        // second one below.
        auto config = initialized();
        config->ComponentStyle = "Office 2007 Luna";
        config->LastLogin = "Ann O'Neil";
        config->LastImportPath = at("imports/");
        config->ShowTips = false;
        config->StartingTip = 7;
        // DataPath is moved before SaveOptions, so the shared file is written into moved-data. The
        // reload finds it there because SaveMachineOptions wrote the new DataPath to the machine
        // file.
        config->DataPath = at("moved-data/");
        config->Language = "Deutsch";
        config->HTMLSchedulePath = at("html/");
        config->StartTime = QTime(8, 30);
        config->EndTime = QTime(18, 15, 30);
        config->SchedInterval = 30;
        config->MinRowHeight = 31;
        config->AutoRefresh = true;
        config->RefreshRate = 120;
        config->AutoExport = true;
        config->ExportRate = 300;
        config->Security = true;
        config->Font = QFont("DejaVu Sans", 11);
        // Style bits 1 | 4 mean bold and underline, and 5 must come back exactly.
        TConfig::ApplyFontStyleBits(config->Font, 1 | 4);
        config->FontColor = QColor(0x12, 0x34, 0x56);
        ASSERT_TRUE(config->SaveUserOptions());
        ASSERT_TRUE(config->SaveMachineOptions());
        ASSERT_TRUE(config->SaveOptions());
    }
    auto config = initialized();
    EXPECT_EQ(config->ComponentStyle, "Office 2007 Luna");
    EXPECT_EQ(config->LastLogin, "Ann O'Neil");
    EXPECT_EQ(config->LastImportPath, at("imports/"));
    EXPECT_FALSE(config->ShowTips);
    EXPECT_EQ(config->StartingTip, 7);
    EXPECT_EQ(config->DataPath, at("moved-data/"));
    EXPECT_EQ(config->Language, "Deutsch");
    EXPECT_EQ(config->HTMLSchedulePath, at("html/"));
    EXPECT_EQ(config->StartTime, QTime(8, 30));
    EXPECT_EQ(config->EndTime, QTime(18, 15, 30));
    EXPECT_EQ(config->SchedInterval, 30);
    EXPECT_EQ(config->MinRowHeight, 31);
    EXPECT_TRUE(config->AutoRefresh);
    EXPECT_EQ(config->RefreshRate, 120);
    EXPECT_TRUE(config->AutoExport);
    EXPECT_EQ(config->ExportRate, 300);
    EXPECT_TRUE(config->Security);
    // Security is on after the reload, so nobody is logged in yet.
    EXPECT_FALSE(config->AdminLoggedIn);
    EXPECT_EQ(config->Font.family(), "DejaVu Sans");
    EXPECT_EQ(config->Font.pointSize(), 11);
    EXPECT_EQ(TConfig::FontStyleBits(config->Font), 1 | 4);
    EXPECT_EQ(config->FontColor, QColor(0x12, 0x34, 0x56));

    const IniFile shared(at("moved-data/Presenzo.ini"));
    // Times are written with all three parts, so 8:30 is stored as "08:30:00".
    EXPECT_EQ(shared.readString("Scheduler", "StartTime", ""), "08:30:00");
    // The color is stored with red in the lowest byte. 0x12 red, 0x34 green and 0x56 blue give
    // 0x563412.
    EXPECT_EQ(shared.readString("Options", "FontColor", ""), QString::number(0x563412));
    EXPECT_EQ(shared.readString("Settings", "Build", ""), "4");
    // This pins both the names and the order of the keys that SaveOptions writes to the shared
    // [Options] section.
    EXPECT_EQ(shared.keys("Options"),
              (QStringList{"Language", "HTMLSchedulePath", "MinRowHeight", "AutoRefresh", "RefreshRate", "AutoExport",
                           "ExportRate", "Security", "FontSize", "Font", "FontStyle", "FontColor"}));
    EXPECT_EQ(scripted->messageCount(), 0);
}

TEST_F(ConfigTest, SavingKeepsTheSectionsOthersWrote) {
    // Sections written by other parts of the program come before [Defaults]. Saving must rewrite
    // [Defaults] in place and add [Options] at the end without dropping the others.
    writeIni(userFile(), "[Form1]\nHeight=600\nMaximized=1\n[MainGrid]\nCol0=40\n[Defaults]\nShowTips=1\n");
    auto config = initialized();
    config->ShowTips = false;
    ASSERT_TRUE(config->SaveUserOptions());
    const IniFile user(userFile());
    EXPECT_EQ(user.sections(), (QStringList{"Form1", "MainGrid", "Defaults", "Options"}));
    EXPECT_EQ(user.readInteger("Form1", "Height", 0), 600);
    EXPECT_EQ(user.readInteger("MainGrid", "Col0", 0), 40);
    EXPECT_FALSE(user.readBool("Defaults", "ShowTips", true));
}

TEST_F(ConfigTest, WriteFailuresBecomePlainNoticesOfTheirFile) {
    // A plain file used as a folder name makes every path below it impossible to create.
    writeBytes(at("plain-file"), "x");
    const QString unwritable = at("plain-file/");
    const struct {
        const char* caption;
        std::function<bool(TConfig&)> save;
        std::function<void(TConfig&)> breakIt;
    } cases[] = {
        {"Global settings write error", &TConfig::SaveOptions, [&](TConfig& c) { c.DataPath = unwritable; }},
        {"Machine settings write error", &TConfig::SaveMachineOptions,
         [&](TConfig& c) { c.MachineIniFile = unwritable + "Presenzo.ini"; }},
        {"User settings write error", &TConfig::SaveUserOptions,
         [&](TConfig& c) { c.UserIniFile = unwritable + "Presenzo.ini"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        ScopedPrompts own;
        auto config = initialized();
        // Notices from Initialize are drained first, so the count below shows only the failed
        // save.
        config->TakeNotices();
        c.breakIt(*config);
        // A failed save returns false instead of throwing.
        EXPECT_FALSE(c.save(*config));
        const QList<SettingsNotice> notices = config->TakeNotices();
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices[0].caption, c.caption);
        EXPECT_FALSE(notices[0].warning);
        EXPECT_TRUE(notices[0].text.contains(unwritable + "Presenzo.ini"));
        // TakeNotices empties the queue, so a second call right after returns nothing.
        EXPECT_TRUE(config->TakeNotices().isEmpty());
        // The settings show nothing themselves; the window that asked does.
        EXPECT_EQ(own->messageCount(), 0);
    }
}

// Month-name parts of a system date format become the two-digit month. Per the table, "MMMM MMM"
// becomes "MM MM" while "MMM d, MMM" becomes "MM d, MMM", and formats that already use numbers are
// left alone.
TEST(ShortDateFormatTest, MonthNamesBecomeNumbers) {
    const struct {
        const char* system;
        const char* program;
    } cases[] = {
        {"d-MMM-yyyy", "d-MM-yyyy"}, {"dd-MMMM-yyyy", "dd-MM-yyyy"}, {"d MMM yy", "d MM yy"},
        {"M/d/yy", "M/d/yy"},        {"dd.MM.yyyy", "dd.MM.yyyy"},   {"MMM d, MMM", "MM d, MMM"},
        {"MMMM MMM", "MM MM"},       {"ddd d MMM", "ddd d MM"},
    };
    for (const auto& c : cases) EXPECT_EQ(TConfig::NumericDateFormat(c.system), c.program) << c.system;
}

TEST_F(ConfigTest, InitializeMakesTheProgramWideDateFormatNumeric) {
    const QLocale previous;
    QLocale::setDefault(QLocale::c());  // Qt's C locale writes short dates as "d MMM yyyy"
    // A marker value set beforehand shows that Initialize replaced the static format rather than
    // leaving it as it was.
    TConfig::SetShortDateFormat("unchanged");
    initialized();
    // The C locale has no date format of its own: ISO 8601, not Qt's "d MMM yyyy" made numeric.
    EXPECT_EQ(TConfig::ShortDateFormat(), "yyyy-MM-dd");
    // The German locale's short format already uses numbers, so it is kept as it is.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    initialized();
    EXPECT_EQ(TConfig::ShortDateFormat(), "dd.MM.yy");
    // The default locale is process-wide, so it is restored for the tests that follow.
    QLocale::setDefault(previous);
}

TEST_F(ConfigTest, ShippedDataIsBesideAnInstalledProgramElseInItsDataFolder) {
    // Without the share/presenzo/data folder, shipped data is taken from the Data sub-folder of
    // the program folder.
    EXPECT_EQ(TConfig().ShippedDataPath, appFolder() + "Data/");
    QDir().mkpath(at("share/presenzo/data"));
    // Once that folder exists, a newly built TConfig uses it. No Initialize call is needed, so the
    // path is chosen when the object is built.
    EXPECT_EQ(TConfig().ShippedDataPath, at("share/presenzo/data/"));
}

TEST_F(ConfigTest, LanguageFileFallsBackToTheShippedOneWhenTheMachineHasNone) {
    useDataFolder("[Options]\nLanguage=Deutsch\n");
    // Only the shipped language file exists, so it is used.
    writeIni(at("share/presenzo/data/Languages/Deutsch.lng"), "[x]\n");
    EXPECT_EQ(initialized()->Localizer()->LanguageFile, at("share/presenzo/data/Languages/Deutsch.lng"));
    // Once the machine Languages folder has the same file, that file wins.
    writeIni(machineFolder() + "Languages/Deutsch.lng", "[x]\n");
    EXPECT_EQ(initialized()->Localizer()->LanguageFile, machineFolder() + "Languages/Deutsch.lng");
}

TEST_F(ConfigTest, TheUpdateServerIsASharedSettingWithADefault) {
    const QString data = useDataFolder("[Options]\nLanguage=English\n");
    auto config = initialized();
    EXPECT_EQ(config->UpdateServer, "https://www.quorvane.com/");
    config->UpdateServer = "https://updates.example.org/presenzo/";
    // SaveOptions writes the value into the data folder's shared file.
    ASSERT_TRUE(config->SaveOptions());
    EXPECT_EQ(IniFile(data + "Presenzo.ini").readString("Options", "UpdateServer", ""),
              "https://updates.example.org/presenzo/");
    // Every workstation on the data folder reads it from there.
    EXPECT_EQ(initialized()->UpdateServer, "https://updates.example.org/presenzo/");
}
