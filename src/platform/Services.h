#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

// Operating-system services behind small interfaces. Each has one real implementation and can be
// replaced by a test with its own (see tests/support/TestServices.h).
namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0;
};

// Special folder numbers the program asks for.
enum SpecialFolderNumber {
    CSIDL_PERSONAL = 5,          // the user's documents
    CSIDL_APPDATA = 26,          // the user's application data
    CSIDL_LOCAL_APPDATA = 28,    // the user's own state of this machine (logs)
    CSIDL_COMMON_APPDATA = 35,   // the machine's shared application data
    CSIDL_COMMON_DOCUMENTS = 46  // the machine's shared documents
};

class System {
public:
    virtual ~System() = default;
    // Name of the operating-system user running the program, whole (callers cut it).
    virtual QString userName() const = 0;
    // The folder with that number, without a trailing separator; empty when the system has none.
    virtual QString specialFolder(int number) const = 0;
    // The folder for the program's temporary files, without a trailing separator: one of the
    // user's own that nobody else may enter (mode 0700), never the shared temporary folder.
    virtual QString tempFolder() const = 0;
    // The operating system's own folder, without a trailing separator; empty when there is none.
    virtual QString windowsFolder() const = 0;
    // The folder of the running program file, without a trailing separator.
    virtual QString appFolder() const = 0;
    // The known folder with that identifier ("{374DE290-...}" style), without a trailing
    // separator; empty when the system names none.
    virtual QString knownFolder(const QString& guid) const {
        Q_UNUSED(guid);
        return {};
    }
};

class Launcher {
public:
    virtual ~Launcher() = default;
    // Opens a document, folder or address with the desktop's default program.
    virtual bool open(const QString& fileOrAddress) = 0;
    // Starts a program with arguments, detached from this process.
    virtual bool start(const QString& program, const QStringList& arguments) = 0;
    // Starts a program that hands a file or address on to the desktop's program for it (xdg-email)
    // and tells whether it did: false when it could not be started or soon ended with an error.
    virtual bool handOver(const QString& program, const QStringList& arguments) = 0;
};

Clock& clock();
System& system();
Launcher& launcher();

// Replace a service; nullptr restores the real one.
void setClock(std::unique_ptr<Clock> replacement);
void setSystem(std::unique_ptr<System> replacement);
void setLauncher(std::unique_ptr<Launcher> replacement);

// Shorthand for clock().Now().
QDateTime Now();

}  // namespace platform
