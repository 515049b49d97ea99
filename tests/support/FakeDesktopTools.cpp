/*
 * Puts a temporary folder of shell-script tools ahead of PATH and installs a DesktopLauncher for
 * the object's lifetime; tool writes each script, and calls reads back the arguments that script
 * logged.
 */
#include "FakeDesktopTools.h"

#include <QFile>
#include <memory>

#include "platform/RealServices.h"

ScopedFakeDesktopTools::ScopedFakeDesktopTools(int handOverWaitMs) : m_path(qgetenv("PATH")) {
    // Prepending makes a script named like a real tool win the PATH search; the saved m_path is
    // restored unchanged by the destructor.
    qputenv("PATH", m_folder.path().toLocal8Bit() + ':' + m_path);
    platform::setLauncher(std::make_unique<platform::DesktopLauncher>(handOverWaitMs));
}

ScopedFakeDesktopTools::~ScopedFakeDesktopTools() {
    platform::setLauncher(nullptr);
    qputenv("PATH", m_path);
}

void ScopedFakeDesktopTools::tool(const QString& name, int exitCode, int seconds) {
    QFile script(m_folder.filePath(name));
    script.open(QIODevice::WriteOnly);
    // $0 is the script's own path, so each tool logs to its own file beside it.
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$0.calls\"\n");
    if (seconds > 0) script.write("sleep " + QByteArray::number(seconds) + "\n");
    script.write("exit " + QByteArray::number(exitCode) + "\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString ScopedFakeDesktopTools::calls(const QString& name) const {
    QFile file(m_folder.filePath(name) + ".calls");
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
