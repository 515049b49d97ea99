#pragma once

#include <QString>
#include <memory>
#include <vector>

class QSharedMemory;

namespace platform {

// A named marker that other programs (an installer, a second copy) can see while this program
// runs. It never stops a second copy: a marker that exists already is simply joined.
class RunningMarker {
public:
    explicit RunningMarker(const QString& name = QStringLiteral("PresenzoMutex"));
    ~RunningMarker();
    RunningMarker(const RunningMarker&) = delete;
    RunningMarker& operator=(const RunningMarker&) = delete;

    // Whether this object holds the marker (false only when the system refused it).
    bool isHeld() const;

    // Whether any process holds the marker with that name.
    static bool exists(const QString& name = QStringLiteral("PresenzoMutex"));

private:
    std::vector<std::unique_ptr<QSharedMemory>> m_markers;
};

}  // namespace platform
