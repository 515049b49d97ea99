#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// How a program that hands a file or address on to the desktop's program for it (xdg-email,
// xdg-open) ended.
struct HandOverResult {
    enum Kind {
        Ended,         // it ended within the wait: exitCode says whether it handed the thing on
        StillRunning,  // it still runs after the wait: it is showing a program of its own
        NotStarted,    // it could not be started at all
    };
    Kind kind = NotStarted;
    int exitCode = -1;  // Ended: the exit code; -1 when a signal ended it

    // Whether the thing reached a program that shows it.
    bool tookIt() const { return kind == StillRunning || (kind == Ended && exitCode == 0); }
};

// Starts the program with its arguments (no shell) and waits up to waitMs for it to end, repainting
// windows meanwhile. A program still running then is left running, detached from this process's
// lifetime, and reaped when it ends.
HandOverResult HandOver(const QString& program, const QStringList& arguments, int waitMs);

}  // namespace platform
