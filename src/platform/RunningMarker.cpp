#include "platform/RunningMarker.h"

#include <QSharedMemory>

namespace platform {
namespace {
// On Windows the marker also exists in the global name space, so that programs in other sessions
// (an installer run by an administrator) see it too. Elsewhere there is only one name space.
QStringList markerKeys(const QString& name) {
#if defined(Q_OS_WIN)
    return {name, QStringLiteral("Global\\") + name};
#else
    return {name};
#endif
}

// Creates the marker, or joins it when another copy (or a copy that crashed) left it behind. A
// marker that is joined disappears only when its last holder lets go.
std::unique_ptr<QSharedMemory> holdMarker(const QString& key) {
    auto marker = std::make_unique<QSharedMemory>(key);
    if (marker->create(1) || marker->attach()) return marker;
    return nullptr;
}
}  // namespace

RunningMarker::RunningMarker(const QString& name) {
    for (const QString& key : markerKeys(name))
        if (auto marker = holdMarker(key)) m_markers.push_back(std::move(marker));
}

RunningMarker::~RunningMarker() = default;

bool RunningMarker::isHeld() const { return !m_markers.empty(); }

bool RunningMarker::exists(const QString& name) {
    QSharedMemory probe(name);
    if (!probe.attach(QSharedMemory::ReadOnly)) return false;
    probe.detach();
    return true;
}

}  // namespace platform
