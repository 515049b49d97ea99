#pragma once

#include "platform/Services.h"

namespace platform {

class SystemClock : public Clock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

class RealSystem : public System {
public:
    QString userName() const override;
    QString specialFolder(int number) const override;
    QString tempFolder() const override;
    QString windowsFolder() const override;
    QString appFolder() const override;
    QString knownFolder(const QString& guid) const override;
};

// Opens files and addresses with xdg-open; a hand-over counts as done when the program ends with
// exit code 0, or still runs after handOverWaitMs (it then shows a program of its own).
class DesktopLauncher : public Launcher {
public:
    explicit DesktopLauncher(int handOverWaitMs = 3000) : m_handOverWaitMs(handOverWaitMs) {}
    bool open(const QString& fileOrAddress) override;
    bool start(const QString& program, const QStringList& arguments) override;
    bool handOver(const QString& program, const QStringList& arguments) override;

private:
    int m_handOverWaitMs;
};

}  // namespace platform
