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

class DesktopLauncher : public Launcher {
public:
    bool open(const QString& fileOrAddress) override;
    bool start(const QString& program, const QStringList& arguments) override;
};

}  // namespace platform
