/*
 * Keeps one process-wide instance of each service in a function-local static that is made real on
 * first use. A setter replaces that instance, and a null replacement makes a fresh real one.
 * Replacing destroys the old object, so a reference from clock(), system() or launcher() must not
 * be kept across a replacement.
 */
#include "platform/Services.h"

#include "platform/RealServices.h"

namespace platform {
namespace {
// Each T/Real pair has its own static, so a getter and its setter must name the same Real to reach
// the same slot.
template <typename T, typename Real>
std::unique_ptr<T>& slot() {
    static std::unique_ptr<T> instance = std::make_unique<Real>();
    return instance;
}
}  // namespace

Clock& clock() { return *slot<Clock, SystemClock>(); }
System& system() { return *slot<System, RealSystem>(); }
Launcher& launcher() { return *slot<Launcher, DesktopLauncher>(); }

void setClock(std::unique_ptr<Clock> replacement) {
    slot<Clock, SystemClock>() = replacement ? std::move(replacement) : std::make_unique<SystemClock>();
}
void setSystem(std::unique_ptr<System> replacement) {
    slot<System, RealSystem>() = replacement ? std::move(replacement) : std::make_unique<RealSystem>();
}
void setLauncher(std::unique_ptr<Launcher> replacement) {
    slot<Launcher, DesktopLauncher>() = replacement ? std::move(replacement) : std::make_unique<DesktopLauncher>();
}

QDateTime Now() { return clock().Now(); }

}  // namespace platform
