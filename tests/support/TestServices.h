#pragma once

#include <QDateTime>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include "platform/Services.h"

// A clock that stands still until a test sets or advances it.
class TestClock : public platform::Clock {
public:
    QDateTime now = QDateTime(QDate(2026, 3, 11), QTime(10, 0, 0));
    QDateTime Now() const override { return now; }
};

// Folders and user name chosen by the test; every folder lives in the test's own temporary folder.
class TestSystem : public platform::System {
public:
    QString user = "tester";
    QMap<int, QString> folders;  // special folder number -> path; missing means "the system has none"
    QString temp, windows, app;

    QString userName() const override { return user; }
    QString specialFolder(int number) const override { return folders.value(number); }
    QString tempFolder() const override { return temp; }
    QString windowsFolder() const override { return windows; }
    QString appFolder() const override { return app; }
};

// Records what would have been opened or started; answers with `succeed`.
class RecordingLauncher : public platform::Launcher {
public:
    bool succeed = true;
    QStringList opened;
    QList<QStringList> started;
    bool open(const QString& fileOrAddress) override {
        opened << fileOrAddress;
        return succeed;
    }
    bool start(const QString& program, const QStringList& arguments) override {
        started << (QStringList{program} + arguments);
        return succeed;
    }
    QList<QStringList> handedOver;
    bool handOver(const QString& program, const QStringList& arguments) override {
        handedOver << (QStringList{program} + arguments);
        return succeed;
    }
};

// Installs a test clock, a test system (user, documents, shared documents, application data,
// temp, Windows and program folders, all created under one temporary folder) and a recording
// launcher for the life of the object.
class ScopedServices {
public:
    ScopedServices();
    ~ScopedServices();

    TestClock& clock() { return *m_clock; }
    TestSystem& system() { return *m_system; }
    RecordingLauncher& launcher() { return *m_launcher; }
    // The temporary root under which every folder above lives.
    QString root() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
    TestClock* m_clock;
    TestSystem* m_system;
    RecordingLauncher* m_launcher;
};
