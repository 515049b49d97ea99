#include "platform/RealServices.h"

#include "platform/HandOver.h"
#include "platform/PrivateFolder.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace platform {
namespace {
QString stripSeparator(QString path) {
    while (path.size() > 1 && path.endsWith('/')) path.chop(1);
    return path;
}

// Tells users apart in the name of the folder each keeps in the shared temporary folder.
unsigned privateSuffix() {
#ifdef Q_OS_UNIX
    return unsigned(geteuid());
#else
    return 0;
#endif
}

QString writableFolder(const QString& path) {
    QFileInfo info(path);
    return info.isDir() && info.isWritable() ? stripSeparator(info.absoluteFilePath()) : QString();
}
// The XDG base directory for state ($XDG_STATE_HOME when it is an absolute path, else
// ~/.local/state).
QString stateFolder() {
    const QString named = qEnvironmentVariable("XDG_STATE_HOME");
    if (QDir::isAbsolutePath(named)) return stripSeparator(named);
    const QString home = QDir::homePath();
    return home.isEmpty() ? QString() : home + QStringLiteral("/.local/state");
}
}  // namespace

QString RealSystem::userName() const {
#ifdef Q_OS_UNIX
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
#endif
    QString name = qEnvironmentVariable("USER");
    return name.isEmpty() ? qEnvironmentVariable("USERNAME") : name;
}

QString RealSystem::specialFolder(int number) const {
    switch (number) {
        case CSIDL_PERSONAL: return stripSeparator(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        case CSIDL_APPDATA:
            return stripSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
#if defined(Q_OS_WIN)
        case CSIDL_LOCAL_APPDATA: return stripSeparator(qEnvironmentVariable("LOCALAPPDATA"));
        case CSIDL_COMMON_APPDATA: return stripSeparator(qEnvironmentVariable("ProgramData"));
        case CSIDL_COMMON_DOCUMENTS: return stripSeparator(qEnvironmentVariable("PUBLIC") + "/Documents");
#else
        case CSIDL_LOCAL_APPDATA: return stateFolder();
        // Machine-wide folders exist only where this user may write them; otherwise the caller falls back.
        case CSIDL_COMMON_APPDATA: return writableFolder("/var/lib");
        case CSIDL_COMMON_DOCUMENTS: return writableFolder("/var/local");
#endif
        default: return {};
    }
}

// The program's temporary files live in a folder of the user's own: the session's runtime folder
// when there is one (private by definition), else a folder closed to others in the system's.
QString RealSystem::tempFolder() const {
    static const QString folder = [] {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        QString made;
        if (!runtime.isEmpty() && IsPrivateFolder(runtime))
            made = PrivateFolderUnder(runtime, QStringLiteral("Presenzo"));
        if (made.isEmpty())
            made = PrivateFolderUnder(QDir::tempPath(),
                                      QStringLiteral("presenzo-%1").arg(QString::number(privateSuffix())));
        return made.isEmpty() ? stripSeparator(QDir::tempPath()) : made;
    }();
    return folder;
}

QString RealSystem::windowsFolder() const {
#if defined(Q_OS_WIN)
    return stripSeparator(qEnvironmentVariable("WINDIR"));
#else
    return stripSeparator(QDir::homePath());
#endif
}

QString RealSystem::appFolder() const { return stripSeparator(QCoreApplication::applicationDirPath()); }

QString RealSystem::knownFolder(const QString& guid) const {
    struct Known {
        const char* guid;
        QStandardPaths::StandardLocation location;
    };
    static const Known known[] = {
        {"{374DE290-123F-4565-9164-39C4925E467B}", QStandardPaths::DownloadLocation},
        {"{FDD39AD0-238F-46AF-ADB4-6C85480369C7}", QStandardPaths::DocumentsLocation},
        {"{B4BFCC3A-DB2C-424C-B029-7FE99A87C641}", QStandardPaths::DesktopLocation},
    };
    for (const Known& entry : known)
        if (guid.compare(QLatin1String(entry.guid), Qt::CaseInsensitive) == 0)
            return stripSeparator(QStandardPaths::writableLocation(entry.location));
    return {};
}

bool DesktopLauncher::open(const QString& fileOrAddress) {
    QUrl url = QUrl::fromUserInput(fileOrAddress, QDir::currentPath(), QUrl::AssumeLocalFile);
    if (!url.isValid()) return false;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // xdg-open says by its exit code whether a program took the file; the desktop service does not.
    return handOver(QStringLiteral("xdg-open"),
                    {url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
#else
    return QDesktopServices::openUrl(url);
#endif
}

bool DesktopLauncher::handOver(const QString& program, const QStringList& arguments) {
    return HandOver(program, arguments, m_handOverWaitMs).tookIt();
}

bool DesktopLauncher::start(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

}  // namespace platform
