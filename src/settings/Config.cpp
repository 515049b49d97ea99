/*
 * Holds the program's settings, read from three files of one format: the user's, the machine's and
 * the shared file in the data folder. Initialize finds the folders first, then loads the user
 * file, the machine file (which sets DataPath) and the shared file, in that order, because each
 * later step needs paths set by an earlier one. Failures go into a notice list instead of being
 * shown, and TakeNotices hands them to the window. The Security switch is read so that doubt
 * leaves it on. Each save method rewrites one whole file through saveSettingsFile.
 */
#include "settings/Config.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <optional>
#include <utility>

#include "platform/Services.h"
#include "settings/IniFile.h"
#include "settings/Localizer.h"
#include "util/Errors.h"
#include "util/Files.h"
#include "util/ReadableDates.h"

namespace {
// Each folder name ends with "/", so it can be joined straight onto a folder field that also ends
// with one.
const QString MakerFolder = QStringLiteral("Quorvane/");
const QString SettingsFileName = QStringLiteral("Presenzo.ini");
const QString ErrorLogName = QStringLiteral("PresenzoErrors.log");
const QString StateFolder = QStringLiteral("Presenzo/");
const QString DatabaseFileName = QStringLiteral("presenzo.mdb");
const QString DefaultFontFace = QStringLiteral("Segoe UI");
constexpr int DefaultFontSize = 8;

const QString Options = QStringLiteral("Options");
const QString Defaults = QStringLiteral("Defaults");
const QString Scheduler = QStringLiteral("Scheduler");

// A function-local static, so one format is shared by the whole program; it stays empty until
// SetShortDateFormat is called.
std::optional<QString>& programShortDateFormat() {
    static std::optional<QString> format;
    return format;
}

// "C:/x" becomes "C:/x/", while an empty path stays empty, so an unknown folder is never turned
// into the root.
QString withSeparator(QString path) {
    if (!path.isEmpty() && !path.endsWith('/')) path += '/';
    return path;
}

QString specialFolderOrEmpty(int number) {
    try {
        return GetSpecialFolder(number);
    } catch (const FileError&) {
        return {};
    }
}

void makeFolder(const QString& path) {
    if (!path.isEmpty()) QDir().mkpath(path);
}

// Reads the file as it is now, lets `fill` change it and writes it back whole, so the sections
// this program does not know survive; a failure is shown under `caption`.
template <typename Fill, typename Report>
bool saveSettingsFile(const QString& fileName, const QString& caption, Fill fill, Report report) {
    try {
        IniFile ini(fileName);
        fill(ini);
        ini.updateFile();
        return true;
    } catch (const AppError& error) {
        report(error.message(), caption);
        // The error becomes a notice via `report`, and the caller learns of the failure only from
        // the false result.
        return false;
    }
}

QString LocateShippedData(const QString& appPath) {
    // AppPath ends with a separator, so for a program in /usr/bin/ the cleaned path is
    // /usr/share/…/data.
    const QString installed = QDir::cleanPath(appPath + QStringLiteral("../share/presenzo/data"));
    if (QFileInfo(installed).isDir()) return withSeparator(installed);
    return appPath + QStringLiteral("Data/");
}

// Zero leaves the font unchanged, and a negative value is a pixel size: -12 sets 12 pixels.
void applyFontSize(QFont& font, int size) {
    if (size > 0)
        font.setPointSize(size);
    else if (size < 0)
        font.setPixelSize(-size);
}

// Qt reports a pointSize of -1 for a font sized in pixels, so a 12-pixel font is stored as -12 and
// applyFontSize restores it.
int fontSizeOf(const QFont& font) { return font.pointSize() > 0 ? font.pointSize() : -font.pixelSize(); }

// A logged-in employee keeps their admin state; only with nobody logged in is admin access
// withdrawn.
void keepSecurityOn(TConfig& config) {
    config.Security = true;
    if (config.LoginID.isEmpty()) config.AdminLoggedIn = false;
}

// A file that exists is no fresh install: without its [Options] section, or with a switch that is
// no number, nothing says security is off, so it stays on (and nobody is logged in) with a warning.
void readSecurity(TConfig& config, const IniFile& ini, QStringList& problems) {
    const QString key = QStringLiteral("Security");
    if (QFileInfo::exists(ini.fileName()) && !ini.sectionExists(Options)) {
        keepSecurityOn(config);
        problems << QStringLiteral(
                        "The shared settings file %1 has no [Options] section. Security stays on and "
                        "nobody is logged in until the file is mended.")
                        .arg(ini.fileName());
        return;
    }
    // No key at all, for example in a file that does not exist yet, means security off.
    if (!ini.valueExists(Options, key)) {
        config.Security = false;
        return;
    }
    // The same text read with two defaults gives the same value only when it is a number.
    const int asNumber = ini.readInteger(Options, key, 0);
    // For "1" both reads give 1, so Security is on. For "abc" they give 0 and 1, so the text is
    // checked for an "on" word next.
    if (asNumber == ini.readInteger(Options, key, 1)) {
        config.Security = asNumber != 0;
        return;
    }
    const QString text = ini.readString(Options, key, QString()).trimmed();
    static const QStringList onWords{QStringLiteral("true"), QStringLiteral("yes"), QStringLiteral("on")};
    if (onWords.contains(text, Qt::CaseInsensitive)) {
        config.Security = true;
        return;
    }
    // Any other text, including "false" or "off", is not a number and leaves security on with a
    // problem reported.
    keepSecurityOn(config);
    problems << QStringLiteral(
                    "The shared settings file %1 gives Security the value \"%2\", which is no number: "
                    "security is on.")
                    .arg(ini.fileName(), text);
}
}  // namespace

TConfig::TConfig() : m_localizer(std::make_unique<TLocalizer>()) {
    Font.setFamily(DefaultFontFace);
    Font.setPointSize(DefaultFontSize);
    // AppPath is fixed here with a separator, because LocateShippedData and LoadMachineOptions
    // append names straight onto it.
    AppPath = withSeparator(platform::system().appFolder());
    ShippedDataPath = LocateShippedData(AppPath);
    CompressBackup = true;
}

TConfig::~TConfig() = default;

void TConfig::Initialize() {
    // The user folder must be known before the old user file can be moved into it and before the
    // machine folder can fall back to it.
    LocateUserDataPath();
    MoveOldUserFile();
    LocateMachineDataPath();
    MoveOldMachineFile();
    UserIniFile = UserDataPath + SettingsFileName;
    MachineIniFile = MachineDataPath + SettingsFileName;
    if (QFileInfo(MachineIniFile).isFile() && !QFileInfo::exists(UserIniFile))
        CopyOneFile(MachineIniFile, UserIniFile, false);

    // DataPath is still empty here, so LastImportPath may be left empty; the fallback after
    // LoadMachineOptions sets it to the data folder.
    LoadUserOptions();
    LoadMachineOptions();
    ApplyLastImportPathFallback();
    try {
        LoadOptions();
    } catch (const AppError& error) {
        // Every workstation reads the shared file: a mistyped time in it must not stop them all
        // from starting. The values read before the bad one stand; the rest keep their defaults.
        AddNotice(error.message(), QStringLiteral("Warning"), true);
    }
    // With security off everyone counts as admin; with it on, nobody is admin until someone logs
    // in.
    AdminLoggedIn = !Security;
    SetShortDateFormat(ReadableDateFormat());
}

void TConfig::AddNotice(const QString& text, const QString& caption, bool warning) {
    m_notices.append({text, caption, warning});
}

std::function<void(const QString&, const QString&)> TConfig::noticeSink() {
    // The notice added here is never a warning; the lambda holds `this`, so it must not outlive
    // the config.
    return [this](const QString& text, const QString& caption) { AddNotice(text, caption); };
}

// The list is left empty, so a second call returns nothing until new notices arrive.
QList<SettingsNotice> TConfig::TakeNotices() { return std::exchange(m_notices, {}); }

// Until the data folder is known the log goes to the user's state folder, never to the current
// folder; without either there is no log.
QString TConfig::ErrorLogFile() const {
    if (!DataPath.isEmpty()) return DataPath + ErrorLogName;
    const QString state = specialFolderOrEmpty(platform::CSIDL_LOCAL_APPDATA);
    if (state.isEmpty()) return {};
    // The folder is created before its path is returned, so the log writer can open the file at
    // once.
    makeFolder(state + StateFolder);
    return state + StateFolder + ErrorLogName;
}

void TConfig::LocateUserDataPath() {
    QString documents;
    try {
        documents = GetSpecialFolder(platform::CSIDL_PERSONAL);
    } catch (const FileError&) {
        // DataPath is still empty at this point, so the line goes to the local state folder, if
        // there is one.
        AppendLogLine(ErrorLogFile(), QStringLiteral("Could not locate My Documents folder"), true);
    }
    if (documents.isEmpty()) {
        // The fallback gets no subfolder and is not created, because that folder already exists.
        UserDataPath = GetWindowsFolder();
        return;
    }
    UserDataPath = documents + MakerFolder;
    makeFolder(UserDataPath);
}

void TConfig::MoveOldUserFile() {
    // Without an application-data folder there is no old file to look for; a bare relative name
    // would pick up whatever the current folder holds.
    const QString appData = specialFolderOrEmpty(platform::CSIDL_APPDATA);
    if (appData.isEmpty()) return;
    const QString oldFile = appData + MakerFolder + SettingsFileName;
    const QString newFile = UserDataPath + SettingsFileName;
    // The old file is moved only when the new place has none, so a newer file is never replaced.
    if (QFileInfo(oldFile).isFile() && !QFileInfo::exists(newFile)) MoveOneFile(oldFile, newFile);
}

void TConfig::LocateMachineDataPath() {
    // A machine-wide folder this user may not write is the usual case, not an error: the machine's
    // settings then live with the user's.
    const QString sharedDocuments = specialFolderOrEmpty(platform::CSIDL_COMMON_DOCUMENTS);
    MachineDataPath = (sharedDocuments.isEmpty() ? UserDataPath : sharedDocuments) + MakerFolder;
    makeFolder(MachineDataPath);
    // mkpath does nothing for a folder that already exists, so creating both folders again costs
    // nothing.
    makeFolder(UserDataPath);
}

void TConfig::MoveOldMachineFile() {
    const QString sharedAppData = specialFolderOrEmpty(platform::CSIDL_COMMON_APPDATA);
    if (sharedAppData.isEmpty()) return;
    const QString oldFile = sharedAppData + MakerFolder + SettingsFileName;
    const QString newFile = MachineDataPath + SettingsFileName;
    if (QFileInfo(oldFile).isFile() && !QFileInfo::exists(newFile)) MoveOneFile(oldFile, newFile);
}

void TConfig::ApplyLastImportPathFallback() {
    // A stored folder that has since been deleted also falls back to the data folder.
    if (LastImportPath.isEmpty() || !QFileInfo(LastImportPath).isDir()) LastImportPath = DataPath;
}

void TConfig::LoadUserOptions() {
    try {
        const IniFile ini(UserIniFile);
        ShowTips = ini.readBool(Defaults, QStringLiteral("ShowTips"), true);
        // The value is cut to 16 bits, so it should lie from 0 to 65535.
        StartingTip = static_cast<uint16_t>(ini.readInteger(Defaults, QStringLiteral("StartingTip"), 1));
        LastImportPath = ini.readString(Defaults, QStringLiteral("LastImportPath"), DataPath);
        LastHtmlPath = ini.readString(Defaults, QStringLiteral("LastHtmlPath"), QString());
        LastLogin = ini.readString(Defaults, QStringLiteral("LastLogin"), QString());
        ComponentStyle = ini.readString(Options, QStringLiteral("ComponentStyle"), QStringLiteral("Office 2010 Blue"));
        // Column widths are only restored when the user file holds that section.
        LoadGridSizes = ini.sectionExists(QString::fromLatin1(MainGridSection));
        UserIniReadable = true;
    } catch (const FileError& error) {
        UserIniReadable = false;
        LoadGridSizes = false;
        AddNotice(error.message(), QStringLiteral("Write error"));
        return;
    }
    // The data folder is not yet known on the first load; Initialize applies this after it is.
    if (!DataPath.isEmpty()) ApplyLastImportPathFallback();
}

void TConfig::UseDataPath(const QString& folder, DataPathOrigin origin) {
    DataPathFrom = origin;
    DataPath = withSeparator(folder);
    ReportsPath = DataPath + QStringLiteral("Reports/");
    ConnectionString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + DataPath + DatabaseFileName +
                       QStringLiteral(";Mode = ReadWrite;Persist Security Info=False");
}

void TConfig::LoadMachineOptions() {
    try {
        const IniFile ini(MachineIniFile);
        const QString defaultDataPath = MachineDataPath + QStringLiteral("Presenzo/");
        // A database beside the program wins, then one in its Data folder; only without either is
        // the machine file's DataPath consulted.
        if (QFileInfo(AppPath + DatabaseFileName).isFile()) {
            UseDataPath(AppPath, DataPathOrigin::ProgramFolder);
        } else if (DatabaseExists(AppPath + QStringLiteral("Data/"))) {
            UseDataPath(AppPath + QStringLiteral("Data/"), DataPathOrigin::ProgramDataFolder);
        } else {
            const QString stored = ini.readString(Options, QStringLiteral("DataPath"), QString());
            // An empty value and a bare separator both mean "not chosen".
            const bool chosen = !stored.isEmpty() && stored != QLatin1String("\\") && stored != QLatin1String("/");
            UseDataPath(chosen ? stored : defaultDataPath,
                        chosen ? DataPathOrigin::MachineSetting : DataPathOrigin::Default);
        }
    } catch (const FileError& error) {
        // If the machine file cannot be read, DataPath stays empty and LoadOptions then looks for
        // the shared file under the bare file name.
        AddNotice(error.message(), QStringLiteral("Write error"));
    }
}

void TConfig::LoadOptions() {
    const QString fileName = DataPath + SettingsFileName;
    std::optional<IniFile> file;
    try {
        file.emplace(fileName);
    } catch (const FileError& error) {
        // The switch that guards every row and tool cannot be read: it fails closed.
        keepSecurityOn(*this);
        throw FileError(error.message() + QStringLiteral("\n") +
                        QStringLiteral("Security stays on and nobody is logged in until the shared settings file can "
                                       "be read."));
    }
    const IniFile& ini = *file;
    // A value that is not a time keeps what the field held; every other key is still read.
    QStringList problems;
    // Captures `ini` and `problems` by reference and is only called before this function returns.
    const auto readTime = [&](const QString& key, QTime& field, const QTime& defaultValue) {
        try {
            field = ini.readTime(Scheduler, key, defaultValue);
        } catch (const ConversionError& error) {
            problems << error.message();
        }
    };
    Language = ini.readString(Options, QStringLiteral("Language"), QStringLiteral("English"));
    // The shared file is written by every workstation: only the name part of the language may
    // choose the file, never a folder elsewhere.
    const QString languageName = QFileInfo(Language).fileName() + QStringLiteral(".lng");
    m_localizer->LanguageFile = MachineDataPath + QStringLiteral("Languages/") + languageName;
    // An installed program keeps the languages it ships with beside it; the machine's own copy wins.
    const QString shipped = ShippedDataPath + QStringLiteral("Languages/") + languageName;
    if (!QFileInfo::exists(m_localizer->LanguageFile) && QFileInfo::exists(shipped))
        m_localizer->LanguageFile = shipped;
    HTMLSchedulePath = ini.readString(Options, QStringLiteral("HTMLSchedulePath"), DataPath);
    readTime(QStringLiteral("StartTime"), StartTime, QTime(9, 0));
    readTime(QStringLiteral("EndTime"), EndTime, QTime(17, 0));
    UpdateServer = ini.readString(Options, QStringLiteral("UpdateServer"), QString::fromLatin1(DefaultUpdateServer));
    SchedInterval = ini.readInteger(Scheduler, QStringLiteral("Interval"), 60);
    MinRowHeight = ini.readInteger(Options, QStringLiteral("MinRowHeight"), 24);
    AutoRefresh = ini.readBool(Options, QStringLiteral("AutoRefresh"), false);
    RefreshRate = ini.readInteger(Options, QStringLiteral("RefreshRate"), 60);
    AutoExport = ini.readBool(Options, QStringLiteral("AutoExport"), false);
    ExportRate = ini.readInteger(Options, QStringLiteral("ExportRate"), 60);
    // Runs before the font keys, so a bad Security value still lets every later key be read before
    // the throw.
    readSecurity(*this, ini, problems);
    FontColor = IntToColor(ini.readInteger(Options, QStringLiteral("FontColor"), 0));
    Font.setFamily(ini.readString(Options, QStringLiteral("Font"), DefaultFontFace));
    applyFontSize(Font, ini.readInteger(Options, QStringLiteral("FontSize"), DefaultFontSize));
    ApplyFontStyleBits(Font, ini.readInteger(Options, QStringLiteral("FontStyle"), 0));
    // Every collected problem, from the times or the Security switch, is reported as one error
    // with one line each.
    if (!problems.isEmpty()) throw ConversionError(problems.join(QLatin1Char('\n')));
}

bool TConfig::ReloadSecuritySetting() {
    const bool before = Security;
    try {
        const IniFile ini(DataPath + SettingsFileName);
        QStringList problems;
        // Problems are dropped here; only the change in Security reaches the caller. For example,
        // a file that cannot be read while Security was false turns it on and returns true.
        readSecurity(*this, ini, problems);
    } catch (const FileError&) {
        keepSecurityOn(*this);
    }
    return Security != before;
}

QString TConfig::SharedFileStamp() const {
    const QFileInfo file(DataPath + SettingsFileName);
    if (!file.exists()) return {};
    // Joins the modification time, the size and the metadata-change time, each in milliseconds,
    // with "/", so a change to any of them gives a different stamp.
    return QString::number(file.lastModified().toMSecsSinceEpoch()) + QLatin1Char('/') + QString::number(file.size()) +
           QLatin1Char('/') + QString::number(file.metadataChangeTime().toMSecsSinceEpoch());
}

bool TConfig::SaveOptions() {
    return saveSettingsFile(
        DataPath + SettingsFileName, QStringLiteral("Global settings write error"),
        [this](IniFile& ini) {
            ini.writeString(Options, QStringLiteral("Language"), Language);
            ini.writeString(Options, QStringLiteral("HTMLSchedulePath"), HTMLSchedulePath);
            ini.writeTime(Scheduler, QStringLiteral("StartTime"), StartTime);
            ini.writeTime(Scheduler, QStringLiteral("EndTime"), EndTime);
            ini.writeInteger(Scheduler, QStringLiteral("Interval"), SchedInterval);
            ini.writeInteger(Options, QStringLiteral("MinRowHeight"), MinRowHeight);
            ini.writeBool(Options, QStringLiteral("AutoRefresh"), AutoRefresh);
            ini.writeInteger(Options, QStringLiteral("RefreshRate"), RefreshRate);
            ini.writeBool(Options, QStringLiteral("AutoExport"), AutoExport);
            ini.writeInteger(Options, QStringLiteral("ExportRate"), ExportRate);
            ini.writeBool(Options, QStringLiteral("Security"), Security);
            // fontSizeOf writes a pixel-sized font as a negative number, which LoadOptions reads
            // back unchanged.
            ini.writeInteger(Options, QStringLiteral("FontSize"), fontSizeOf(Font));
            ini.writeString(Options, QStringLiteral("Font"), Font.family());
            ini.writeInteger(Options, QStringLiteral("FontStyle"), FontStyleBits(Font));
            ini.writeInteger(Options, QStringLiteral("FontColor"), ColorToInt(FontColor));
            // The shared file gains the key only when the office chose a server of its own.
            if (UpdateServer != QLatin1String(DefaultUpdateServer) ||
                ini.valueExists(Options, QStringLiteral("UpdateServer")))
                ini.writeString(Options, QStringLiteral("UpdateServer"), UpdateServer);
            ini.writeFloat(QStringLiteral("Settings"), QStringLiteral("Build"), 4);
        },
        noticeSink());
}

bool TConfig::SaveMachineOptions() {
    return saveSettingsFile(
        MachineIniFile, QStringLiteral("Machine settings write error"),
        [this](IniFile& ini) { ini.writeString(Options, QStringLiteral("DataPath"), DataPath); }, noticeSink());
}

bool TConfig::SaveUserOptions() {
    return saveSettingsFile(
        UserIniFile, QStringLiteral("User settings write error"),
        [this](IniFile& ini) {
            ini.writeBool(Defaults, QStringLiteral("ShowTips"), ShowTips);
            ini.writeInteger(Defaults, QStringLiteral("StartingTip"), StartingTip);
            ini.writeString(Defaults, QStringLiteral("LastImportPath"), LastImportPath);
            // An empty path is not written, so a value already stored in the file is kept.
            if (!LastHtmlPath.isEmpty()) ini.writeString(Defaults, QStringLiteral("LastHtmlPath"), LastHtmlPath);
            ini.writeString(Defaults, QStringLiteral("LastLogin"), LastLogin);
            ini.writeString(Options, QStringLiteral("ComponentStyle"), ComponentStyle);
        },
        noticeSink());
}

QString TConfig::ShortDateFormat() {
    const std::optional<QString>& format = programShortDateFormat();
    return format ? *format : ReadableDateFormat();
}

void TConfig::SetShortDateFormat(const QString& format) { programShortDateFormat() = format; }

QString TConfig::NumericDateFormat(QString format) { return ::NumericDateFormat(std::move(format)); }

int TConfig::FontStyleBits(const QFont& font) {
    // Bold and italic give 1 | 2 = 3; ApplyFontStyleBits turns 3 back into bold and italic.
    return (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) | (font.strikeOut() ? 8 : 0);
}

void TConfig::ApplyFontStyleBits(QFont& font, int bits) {
    font.setBold(bits & 1);
    font.setItalic(bits & 2);
    font.setUnderline(bits & 4);
    font.setStrikeOut(bits & 8);
}

int TConfig::ColorToInt(const QColor& color) {
    const QColor rgb = color.toRgb();
    // Red sits in the low byte: pure red gives 0x0000FF = 255, and IntToColor(255) gives red
    // again.
    return rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16);
}

// Values outside 0x00BBGGRR (the desktop's system-colour codes) have no colour of their own here.
QColor TConfig::IntToColor(int value) {
    // A negative number or a value above 0xFFFFFF becomes black.
    if (value < 0 || value > 0xFFFFFF) return QColor(Qt::black);
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}
