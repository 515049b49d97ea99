#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Desktop tools (xdg-open, xdg-email) that exit with the codes a test chooses, found first on PATH,
// with the program's real launcher installed to start them: a desktop without a browser or a mail
// program, for real, without touching the machine's own. Restores PATH and the launcher after.
class ScopedFakeDesktopTools {
public:
    // handOverWaitMs: how long the launcher waits for a tool before it counts as having taken the file.
    explicit ScopedFakeDesktopTools(int handOverWaitMs = 3000);
    ~ScopedFakeDesktopTools();
    ScopedFakeDesktopTools(const ScopedFakeDesktopTools&) = delete;
    ScopedFakeDesktopTools& operator=(const ScopedFakeDesktopTools&) = delete;

    // The tool writes its arguments, one a line, to calls(name) and ends with exitCode after
    // sleeping `seconds` (0: at once).
    void tool(const QString& name, int exitCode, int seconds = 0);
    // What the tool was called with, one argument a line, each call appended.
    QString calls(const QString& name) const;

private:
    QTemporaryDir m_folder;
    QByteArray m_path;
};
