/*
 * Finds programs on a freedesktop system. defaultProgramForExtension maps an extension to a MIME
 * type, asks xdg-mime for the default desktop entry, locates that entry's file in the applications
 * folders and takes the program from its Exec line. resolveProgram accepts an existing file only
 * when its MIME type is one of the executable kinds; otherwise it looks a bare name up on the
 * search path. textEditorCommand prefers the editor named by the environment, run in a terminal,
 * and falls back to the default program for text files.
 */
#include "platform/DefaultPrograms.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace platform {
namespace {
constexpr int QueryTimeoutMs = 5000;

// The desktop entry that opens this MIME type, as "xdg-mime query default" names it.
QString defaultDesktopEntryFor(const QString& mimeType) {
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // A timeout, a crash or a nonzero exit all count as no default, so callers get an empty
    // result.
    if (!query.waitForFinished(QueryTimeoutMs) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

// Desktop file ids may stand for a file in a sub-folder: "kde-kate.desktop" can be "kde/kate.desktop".
QStringList candidatePaths(const QString& desktopId) {
    QStringList names{desktopId};
    QString nested = desktopId;
    // The unchanged name is tried first. Then each dash in turn becomes a slash, keeping the
    // earlier replacements: "a-b-c.desktop" yields "a/b-c.desktop" and then "a/b/c.desktop".
    for (qsizetype dash = nested.indexOf('-'); dash > 0; dash = nested.indexOf('-', dash + 1)) {
        nested[dash] = '/';
        names << nested;
    }
    return names;
}

QString readDesktopEntry(const QString& desktopId) {
    for (const QString& name : candidatePaths(desktopId)) {
        const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, name);
        QFile file(path);
        // The first candidate that is found and readable wins; one that cannot be opened moves on
        // to the next name.
        if (!path.isEmpty() && file.open(QIODevice::ReadOnly)) return QString::fromUtf8(file.readAll());
    }
    return {};
}

QString firstWord(const QString& command) {
    const QString text = command.trimmed();
    // A quoted program runs to the closing quote, spaces included; an unclosed quote takes the
    // rest of the text.
    if (text.startsWith('"')) {
        const qsizetype close = text.indexOf('"', 1);
        return close > 0 ? text.mid(1, close - 1) : text.mid(1);
    }
    const qsizetype blank = text.indexOf(' ');
    return blank < 0 ? text : text.left(blank);
}
}  // namespace

QString programFromDesktopEntry(const QString& desktopEntryText) {
    bool inMainGroup = false;
    QString program;
    for (const QString& rawLine : desktopEntryText.split('\n')) {
        const QString line = rawLine.trimmed();
        if (line.startsWith('[')) {
            // Only keys under the [Desktop Entry] group count; other groups, such as actions,
            // carry Exec lines of their own.
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inMainGroup || equals <= 0) continue;
        const QString key = line.left(equals).trimmed(), value = line.mid(equals + 1).trimmed();
        // A program that needs a terminal would run unseen when started on its own.
        if (key == QStringLiteral("Terminal") && value == QStringLiteral("true")) return {};
        // Only the first Exec in the group is used.
        if (key == QStringLiteral("Exec") && program.isEmpty()) program = firstWord(value);
    }
    return program;
}

QString defaultProgramForExtension(const QString& extension) {
    if (extension.isEmpty()) return {};
    // Both "txt" and ".txt" become the probe name "file.txt", matched by extension alone since no
    // such file exists.
    const QString probe = QStringLiteral("file") + (extension.startsWith('.') ? extension : '.' + extension);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(probe, QMimeDatabase::MatchExtension);
    // An unknown extension maps to the default type and gives no program, rather than the program
    // for generic data.
    if (!type.isValid() || type.isDefault()) return {};
    const QString desktopId = defaultDesktopEntryFor(type.name());
    return desktopId.isEmpty() ? QString() : programFromDesktopEntry(readDesktopEntry(desktopId));
}

QString resolveProgram(const QString& fileName) {
    if (fileName.isEmpty()) return {};
    const QFileInfo info(fileName);
    if (info.exists()) {
        // An executable bit alone does not make a program: documents on shared folders often carry it.
        if (!info.isFile() || !info.isExecutable()) return {};
        const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
        for (const char* program : {"application/x-executable", "application/x-sharedlib", "application/x-shellscript",
                                    "application/x-pie-executable"})
            if (type.inherits(QLatin1String(program))) return info.absoluteFilePath();
        return {};
    }
    // A missing path containing a slash names no program; only a bare name is searched on the
    // path.
    return fileName.contains('/') ? QString() : QStandardPaths::findExecutable(fileName);
}

QStringList textEditorCommand(const QString& fileName) {
    for (const char* variable : {"VISUAL", "EDITOR"}) {
        const QStringList editor = QProcess::splitCommand(qEnvironmentVariable(variable));
        if (editor.isEmpty()) continue;
        for (const char* terminal : {"x-terminal-emulator", "xterm"}) {
            const QString program = QStandardPaths::findExecutable(QString::fromLatin1(terminal));
            // The editor's words go between "-e" and the file: EDITOR="vim -n" gives the terminal,
            // -e, vim, -n and then the file.
            if (!program.isEmpty()) return QStringList{program, QStringLiteral("-e")} + editor + QStringList{fileName};
        }
        // When a variable names an editor but no terminal is found, EDITOR is not tried and the
        // desktop default is used instead.
        break;
    }
    const QString program = defaultProgramForExtension(QStringLiteral(".txt"));
    if (program.isEmpty()) return {};
    return {program, fileName};
}

}  // namespace platform
