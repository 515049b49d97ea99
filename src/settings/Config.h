#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTime>
#include <cstdint>
#include <functional>
#include <memory>

class TLocalizer;

// Something the settings could not do, for the window that asked to show: the text and the
// caption of its box, and whether it is a warning (else a plain box).
struct SettingsNotice {
    QString text;
    QString caption;
    bool warning = false;
};

// How the data folder was chosen, so that a failure can say where the database was looked for.
enum class DataPathOrigin {
    ProgramFolder,      // the program's own folder holds the database
    ProgramDataFolder,  // the Data folder next to the program holds it
    MachineSetting,     // "DataPath" of the machine settings file
    Default,            // no "DataPath" set: the default folder
};

// Security levels of an employee, as stored in employees.security_level.
enum SecurityLevels { slNone = 0, slUser = 1, slManager = 2, slAdmin = 3 };

// The program's settings and the state of the current run. Three files of the same format:
// the user's (documents folder), the machine's (shared documents folder) and the shared one in
// the data folder. Folder fields always end with a path separator.
class TConfig {
public:
    TConfig();
    ~TConfig();
    TConfig(const TConfig&) = delete;
    TConfig& operator=(const TConfig&) = delete;

    // Finds the folders, moves old files, copies the machine file to a missing user file, loads
    // all three files and makes the short date format numeric.
    void Initialize();

    void LoadUserOptions();
    void LoadMachineOptions();
    // Makes `folder` the data folder: DataPath (with a separator), ReportsPath, ConnectionString,
    // and notes how it was chosen.
    void UseDataPath(const QString& folder, DataPathOrigin origin = DataPathOrigin::MachineSetting);
    // Reads the shared file of the data folder. Every key that can be read is read; a start or end
    // time that is not a time keeps its previous value and makes it throw ConversionError at the
    // end. A file that exists but cannot be read turns Security on (and, while nobody is logged
    // in, AdminLoggedIn off) and throws FileError saying so.
    void LoadOptions();
    // Reads only the Security switch of the shared file again, failing closed as LoadOptions does
    // (an unreadable file or a switch that is no number leaves security on). Every workstation can
    // change the file, so a right is checked against what it says now. Returns whether Security
    // changed.
    bool ReloadSecuritySetting();
    // The shared file as it stands on disk (time written, size), to notice when another workstation
    // has written it; empty when there is none.
    QString SharedFileStamp() const;

    // Each writes its file whole; a failure is added to the notices with the file's caption and
    // returns false.
    bool SaveUserOptions();
    bool SaveMachineOptions();
    bool SaveOptions();

    // What went wrong since the last call, oldest first; the caller shows them.
    QList<SettingsNotice> TakeNotices();

    // The update server used when the shared file names none.
    static constexpr const char* DefaultUpdateServer = "https://www.quorvane.com/";

    // The board's column widths live in the user file, section "MainGrid".
    static constexpr const char* MainGridSection = "MainGrid";

    QString ComponentStyle;
    QString LoginID;
    QString LoginName;
    QString LastLogin;
    QString UserIniFile;
    QString MachineIniFile;
    QString DataPath;
    QString AppPath;
    // What a new data folder starts with (templates, reports, language files, shared settings):
    // share/presenzo/data/ beside an installed program, else the program's own Data/ folder.
    QString ShippedDataPath;
    QString ConnectionString;
    QString DatabasePath;
    DataPathOrigin DataPathFrom = DataPathOrigin::Default;
    QString HTMLSchedulePath;
    QString LastImportPath;
    QString LastHtmlPath;  // where the user last saved the hours page
    QString MachineDataPath;
    QString UserDataPath;
    QString ReportsPath;
    QString Language;
    // Where the program asks for news of a newer version: an HTTPS address ending with "/".
    QString UpdateServer = QString::fromLatin1(DefaultUpdateServer);
    SecurityLevels SecurityLevel = slNone;
    bool DMDetailView = false;
    bool CompressBackup = true;
    bool Security = false;
    bool AdminLoggedIn = true;
    bool LoadGridSizes = false;
    // The user file could be read at the last LoadUserOptions. When it could not (said once), the
    // window placement and column widths are neither read from it nor written back to it.
    bool UserIniReadable = true;
    bool AutoRefresh = false;
    bool AutoExport = false;
    bool ShowTips = true;
    QTime StartTime{9, 0, 0};
    QTime EndTime{17, 0, 0};
    int32_t RefreshRate = 60;
    int32_t ExportRate = 60;
    int32_t MinRowHeight = 24;
    int32_t SchedInterval = 60;
    uint16_t StartingTip = 1;
    uint16_t LastTable = 0;
    QFont Font;
    QColor FontColor{Qt::black};

    TLocalizer* Localizer() const { return m_localizer.get(); }

    // The program-wide short date format after Initialize (month names replaced by numbers);
    // before it, the default locale's short date format.
    static QString ShortDateFormat();
    static void SetShortDateFormat(const QString& format);
    // The first "MMMM" of a date format becomes "MM", then the first "MMM" ("d-MMM-yyyy" ->
    // "d-MM-yyyy"), so that dates are written with numbers only.
    static QString NumericDateFormat(QString format);

    // The board font's style as stored: 1 bold, 2 italic, 4 underline, 8 strike-out.
    static int FontStyleBits(const QFont& font);
    static void ApplyFontStyleBits(QFont& font, int bits);
    // Colours as the settings files store them: 0x00BBGGRR in a signed 32-bit integer.
    static int ColorToInt(const QColor& color);
    static QColor IntToColor(int value);

private:
    void LocateUserDataPath();
    void MoveOldUserFile();
    void LocateMachineDataPath();
    void MoveOldMachineFile();
    void ApplyLastImportPathFallback();
    void AddNotice(const QString& text, const QString& caption, bool warning = false);
    std::function<void(const QString&, const QString&)> noticeSink();
    QString ErrorLogFile() const;

    std::unique_ptr<TLocalizer> m_localizer;
    QList<SettingsNotice> m_notices;
};
