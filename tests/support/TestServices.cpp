/*
 * Installs every platform service a test touches: a fixed clock, a system whose special, temp,
 * Windows and program folders are real directories under one temporary root, and a launcher that
 * only records. Raw pointers are taken before the unique_ptrs move into the platform setters, so
 * the accessors keep working while the platform owns the objects.
 */
#include "TestServices.h"

#include <QDir>

ScopedServices::ScopedServices() {
    QDir root(m_root.path());
    // The folders exist before they are handed out, so code that writes into them finds them
    // present.
    for (const char* sub : {"home/Documents", "home/AppData", "home/State", "shared/Documents", "shared/AppData", "tmp",
                            "windows", "app"})
        root.mkpath(sub);

    auto clock = std::make_unique<TestClock>();
    auto system = std::make_unique<TestSystem>();
    auto launcher = std::make_unique<RecordingLauncher>();
    m_clock = clock.get();
    m_system = system.get();
    m_launcher = launcher.get();

    system->folders[platform::CSIDL_PERSONAL] = root.filePath("home/Documents");
    system->folders[platform::CSIDL_APPDATA] = root.filePath("home/AppData");
    system->folders[platform::CSIDL_LOCAL_APPDATA] = root.filePath("home/State");
    system->folders[platform::CSIDL_COMMON_DOCUMENTS] = root.filePath("shared/Documents");
    system->folders[platform::CSIDL_COMMON_APPDATA] = root.filePath("shared/AppData");
    system->temp = root.filePath("tmp");
    system->windows = root.filePath("windows");
    system->app = root.filePath("app");

    platform::setClock(std::move(clock));
    platform::setSystem(std::move(system));
    platform::setLauncher(std::move(launcher));
}

ScopedServices::~ScopedServices() {
    // Each setter is handed null when the object ends.
    platform::setClock(nullptr);
    platform::setSystem(nullptr);
    platform::setLauncher(nullptr);
}
