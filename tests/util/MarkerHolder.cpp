// Holds the running marker of the name given until it is killed, as a running Presenzo would.
// Usage: tests_util_marker_holder NAME. Prints "held" once it holds it.
#include <QCoreApplication>
#include <cstdio>
#include <thread>

#include "platform/RunningMarker.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) return 2;
    platform::RunningMarker marker(QString::fromLocal8Bit(argv[1]));
    if (!marker.isHeld()) return 1;
    std::printf("held\n");
    std::fflush(stdout);
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}
