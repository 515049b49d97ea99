#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QObject;

namespace platform {

// A named marker that other programs (an installer, a second copy) can see while this program
// runs: a lock file of that name held with a shared file lock, which the system releases when the
// process ends, however it ends. It never stops a second copy: a marker held already is simply
// shared.
//
// The files: the name in the system's temporary folder (seen by every user of the machine) and,
// when the session has a runtime folder (XDG_RUNTIME_DIR), the name there too.
class RunningMarker {
public:
    explicit RunningMarker(const QString& name = QStringLiteral("PresenzoMutex"));
    ~RunningMarker();
    RunningMarker(const RunningMarker&) = delete;
    RunningMarker& operator=(const RunningMarker&) = delete;

    // Whether this object holds the marker (false only when the system refused every file).
    bool isHeld() const;

    // Whether any process holds the marker with that name.
    static bool exists(const QString& name = QStringLiteral("PresenzoMutex"));

    // The lock files that stand for the marker, most widely seen first.
    static QStringList markerFiles(const QString& name);

private:
    // What holds the marker: an open lock file, or elsewhere a named shared-memory segment.
    struct Hold {
        int descriptor = -1;
        std::unique_ptr<QObject> segment;
    };
    std::vector<Hold> m_holds;
};

}  // namespace platform
