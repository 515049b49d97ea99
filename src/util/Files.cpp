/*
 * File and folder helpers built on Qt and std::filesystem: copying, moving, matching by wildcard
 * mask, deleting, appending to logs and naming temporary files. Paths use '/', and folder results
 * end in one, so callers can append a file name directly. matchingFiles splits a "folder/mask"
 * path and serves both the copy helpers and the delete helper. The copy, move and match helpers
 * report failure by their return value; GetSpecialFolder and temporary-file creation throw
 * FileError, and AppendLogLine may show a box instead.
 */
#include "util/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <filesystem>
#include <system_error>

#include "platform/Services.h"
#include "util/Errors.h"
#include "util/Prompts.h"
#include "util/SafeFile.h"
#include "util/TextFiles.h"

namespace fs = std::filesystem;

namespace {
QString withSeparator(const QString& folder) { return folder.endsWith('/') ? folder : folder + '/'; }

// Converting through UTF-16 keeps names with non-ASCII characters intact on their way to
// std::filesystem.
fs::path toPath(const QString& name) { return fs::path(name.toStdU16String()); }

// Copies over an existing Target in place, as the system copy does, and keeps the time stamp.
bool copyFile(const QString& source, const QString& target, bool overwrite) {
    std::error_code error;
    const auto options = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
    // Only regular files are copied, so a folder or a missing source fails here; without
    // overwrite, an existing target makes copy_file fail.
    if (!fs::is_regular_file(toPath(source), error)) return false;
    if (!fs::copy_file(toPath(source), toPath(target), options, error) || error) return false;
    // The time stamp is copied with its error ignored, so a failure at this step does not fail the
    // copy.
    fs::last_write_time(toPath(target), fs::last_write_time(toPath(source), error), error);
    return true;
}

// A mask ending in ".*" also matches names without any extension, as "*.*" means "every file".
QStringList nameFilters(const QString& mask) {
    QStringList filters{mask};
    // Example: "*.*" also adds "*", so a file named README matches as well as a.txt.
    if (mask.endsWith(QStringLiteral(".*"))) filters << mask.chopped(2);
    return filters;
}

// The files (not folders) that "folder/pattern" names, hidden ones included.
QStringList matchingFiles(const QString& pathMask) {
    const qsizetype slash = pathMask.lastIndexOf('/');
    const QString folder = slash < 0 ? QStringLiteral(".") : pathMask.left(slash + 1);
    const QDir dir(folder);
    QStringList paths;
    for (const QString& name :
         dir.entryList(nameFilters(pathMask.mid(slash + 1)), QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

QString createFreeTempFile(const QString& folder, const QString& prefix) {
    // Start somewhere different each time so that several copies do not walk the same numbers.
    const unsigned start = QRandomGenerator::global()->bounded(1u, 0x10000u);
    for (unsigned step = 0; step < 0xFFFF; ++step) {
        const unsigned number = (start + step - 1) % 0xFFFF + 1;
        QFile file(folder + prefix + QString::number(number, 16).toUpper() + QStringLiteral(".TMP"));
        // NewOnly makes the open fail when the name already exists, so a returned name belongs to
        // a file this call created.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return file.fileName();
        // Only an open error in an existing folder moves on to the next number; any other failure
        // ends the search, and the function throws.
        if (file.error() != QFileDevice::OpenError || !QFileInfo(folder).isDir()) break;
    }
    throw FileError(QStringLiteral("Could not create a temporary file in ") + folder);
}
}  // namespace

bool AppendLogLine(const QString& FileName, const QString& Line, bool Quiet) {
    try {
        // The throw sits inside the try, so an empty name is handled like any other access
        // failure.
        if (FileName.isEmpty()) throw FileError(QStringLiteral("No log file"));
        QStringList lines = ReadTextLines(FileName).lines;
        lines << Line;
        // The whole file is rewritten with '\n' after every line, the new line included.
        WriteFileWhole(FileName, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(),
                       InPlaceWrite::WhenFolderLocked);
        return true;
    } catch (const FileError&) {
        if (!Quiet)
            prompts().messageBox(nullptr, QStringLiteral("Could not access ") + FileName,
                                 QStringLiteral("Access Error"), mb::MB_OK);
        return false;
    }
}

bool CopyOneFile(const QString& Source, const QString& Target, bool Overwrite) {
    return copyFile(Source, Target, Overwrite);
}

bool MoveOneFile(const QString& Source, const QString& Target) {
    std::error_code error;
    if (!fs::is_regular_file(toPath(Source), error)) return false;
    // The rename is tried first; only a cross-device error falls back to copying and then removing
    // the source, and the source stays in place if the copy fails.
    fs::rename(toPath(Source), toPath(Target), error);
    if (!error) return true;
    if (error != std::errc::cross_device_link) return false;
    return copyFile(Source, Target, true) && fs::remove(toPath(Source), error);
}

QString ReadTextFile(const QString& FileName) {
    QString text;
    // Every line gets a '\n', the last one included.
    for (const QString& line : ReadTextLines(FileName).lines) text += line + '\n';
    return text;
}

bool CopyMatchingFiles(const QString& SourceMask, const QString& TargetFolder) {
    const QString target = withSeparator(TargetFolder);
    if (!QDir().mkpath(target)) return false;
    // Copying stops at the first failure; files copied before it stay in the target.
    for (const QString& source : matchingFiles(SourceMask))
        if (!copyFile(source, target + QFileInfo(source).fileName(), true)) return false;
    return true;
}

bool CopyMissingFiles(const QString& SourceFolder, const QString& TargetFolder, const QStringList& Skip) {
    const QDir source(SourceFolder);
    if (!source.exists()) return false;
    const QString target = withSeparator(TargetFolder);
    if (!QDir().mkpath(target)) return false;
    bool allCopied = true;
    for (const QFileInfo& entry :
         source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // Skip names are matched at every level of the recursion, and links are neither followed
        // nor copied.
        if (Skip.contains(entry.fileName()) || entry.isSymLink()) continue;
        const QString copy = target + entry.fileName();
        // Each copy call comes before && allCopied, so an earlier failure never short-circuits the
        // copies that remain.
        if (entry.isDir())
            allCopied = CopyMissingFiles(entry.filePath(), copy, Skip) && allCopied;
        else if (!QFileInfo::exists(copy))
            allCopied = QFile::copy(entry.filePath(), copy) && allCopied;
    }
    return allCopied;
}

void DeleteMatchingFiles(const QString& Folder, const QString& Mask) {
    if (Folder.isEmpty()) return;
    // Folder is joined to Mask without a separator, so it must end in '/'.
    for (const QString& path : matchingFiles(Folder + Mask)) {
        // A link is removed itself; neither it nor what it points to is touched otherwise.
        if (QFileInfo(path).isSymLink()) {
            std::error_code error;
            fs::remove(toPath(path), error);
            continue;
        }
        QFile file(path);
        // Adding owner write permission first lets read-only files be removed; a failed removal is
        // ignored.
        file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
        file.remove();
    }
}

QString FileBaseName(const QString& Path) {
    const QString name = Path.mid(Path.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    if (dot < 0) return name;
    // Example: "dir/report.txt" gives "report"; a name without a dot is returned whole.
    return name.left(name.indexOf(name.mid(dot)));
}

QString GetSpecialFolder(int FolderNumber) {
    const QString folder = platform::system().specialFolder(FolderNumber);
    // Unlike the other folder lookups, a missing special folder throws instead of giving empty
    // text.
    if (folder.isEmpty()) throw FileError(QStringLiteral("The system has no folder number %1").arg(FolderNumber));
    return withSeparator(folder);
}

QString GetKnownFolder(const QString& FolderGuid) {
    const QString folder = platform::system().knownFolder(FolderGuid);
    return folder.isEmpty() ? QString() : withSeparator(folder);
}

QString GetTempFolder() { return withSeparator(platform::system().tempFolder()); }

QString GetWindowsFolder() {
    const QString folder = platform::system().windowsFolder();
    return folder.isEmpty() ? QString() : withSeparator(folder);
}

QString MakeTempFileName(const QString& Prefix, unsigned Number) {
    const QString folder = GetTempFolder();
    // Only the first three characters of Prefix are used.
    const QString prefix = Prefix.left(3);
    // Number 0 creates a new empty file and returns its name. Any other number only builds a name,
    // so "_TC" with 255 gives "_TCFF.TMP" in the temp folder, whether or not that file exists.
    if (Number == 0) return createFreeTempFile(folder, prefix);
    return folder + prefix + QString::number(Number, 16).toUpper() + QStringLiteral(".TMP");
}

QString MakeReportTempFileName(unsigned Number) { return MakeTempFileName(QStringLiteral("_TC"), Number); }

bool DatabaseExists(const QString& Folder) {
    return QFileInfo(withSeparator(Folder) + QStringLiteral("presenzo.mdb")).isFile();
}
