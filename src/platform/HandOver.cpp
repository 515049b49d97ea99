/*
 * Starts a helper program and waits a short time to learn how it ended. On Unix, HandOver spawns
 * the program directly and polls it every kPollMs milliseconds. While it waits, a nested event
 * loop keeps windows painting. If the program outlives waitMs, ReapWhenItEnds collects its exit
 * later. On other systems the program is only started detached, and its end is never seen.
 */
#include "platform/HandOver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <vector>

#ifdef Q_OS_UNIX
#include <spawn.h>
#include <sys/wait.h>

// The spawned program inherits this process's environment through this variable.
extern char** environ;
#else
#include <QProcess>
#endif

namespace platform {

#ifdef Q_OS_UNIX
namespace {

constexpr int kPollMs = 20;

// Collects the exit of a program left running, so that it leaves no zombie behind.
void ReapWhenItEnds(pid_t pid) {
    // Without an application object there is no event loop to drive the timer, so the child is
    // simply not reaped. The timer is owned by the application and polls once a second. waitpid
    // returns non-zero once the child has been collected or can no longer be waited for, and the
    // timer then deletes itself.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    auto* timer = new QTimer(app);
    timer->setInterval(1000);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, pid] {
        if (waitpid(pid, nullptr, WNOHANG) != 0) timer->deleteLater();
    });
    timer->start();
}

// The QByteArrays in texts must outlive argv, whose pointers point into them. Returns 0 when
// posix_spawnp fails, which HandOver treats as NotStarted.
pid_t Spawn(const QString& program, const QStringList& arguments) {
    std::vector<QByteArray> texts{program.toLocal8Bit()};
    for (const QString& argument : arguments) texts.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
    return pid;
}

}  // namespace

HandOverResult HandOver(const QString& program, const QStringList& arguments, int waitMs) {
    const pid_t pid = Spawn(program, arguments);
    if (pid <= 0) return {};
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            // posix_spawnp reports a program it could not find as one that exited with 127.
            if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return {HandOverResult::NotStarted, 127};
            return {HandOverResult::Ended, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
        }
        // waitpid failed, so the child's status cannot be learned; this is reported as an end with
        // no known exit code.
        if (ended < 0) return {HandOverResult::Ended, -1};
        if (waited.elapsed() >= waitMs) {
            ReapWhenItEnds(pid);
            return {HandOverResult::StillRunning, -1};
        }
        // The pause lets pending paint events through but excludes user input, so clicks and keys
        // are not handled during the wait.
        QEventLoop pause;
        QTimer::singleShot(kPollMs, &pause, &QEventLoop::quit);
        pause.exec(QEventLoop::ExcludeUserInputEvents);
    }
}
#else
// The wait is ignored here, and any successful start counts as StillRunning, so tookIt() is true.
HandOverResult HandOver(const QString& program, const QStringList& arguments, int) {
    if (!QProcess::startDetached(program, arguments)) return {};
    return {HandOverResult::StillRunning, -1};
}
#endif

}  // namespace platform
