#include "platform/TerminalSecret.h"

#include <QtGlobal>

#include <cstdio>
#include <string>

#ifdef Q_OS_UNIX
#include <csignal>
#include <termios.h>
#include <unistd.h>
#endif

namespace platform {
namespace {
#ifdef Q_OS_UNIX
// The terminal as it was and as the prompt wants it, for the signal handlers.
termios g_saved{};
termios g_quiet{};
volatile sig_atomic_t g_quietActive = 0;
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction g_previous[sizeof(EndingSignals) / sizeof(int) + 2];

void restoreTerminal() {
    if (g_quietActive) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
}

// Puts the terminal back and ends (or stops) the process as the signal would have done.
void raiseAsDefault(int signal) {
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    struct sigaction handler {};
    sigaction(signal, &plain, &handler);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    sigaction(signal, &handler, nullptr);  // reached after a stop, once the process goes on
}

void onEndingSignal(int signal) {
    restoreTerminal();
    raiseAsDefault(signal);
}

void onStop(int signal) {
    restoreTerminal();
    raiseAsDefault(signal);
    if (g_quietActive) tcsetattr(STDIN_FILENO, TCSANOW, &g_quiet);
}

void onContinue(int) {
    if (g_quietActive) tcsetattr(STDIN_FILENO, TCSANOW, &g_quiet);
}

// A signal the process was started to ignore stays ignored.
void install(int index, int signal, void (*handler)(int)) {
    sigaction(signal, nullptr, &g_previous[index]);
    if (g_previous[index].sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, &g_previous[index]);
}

void uninstall(int index, int signal) { sigaction(signal, &g_previous[index], nullptr); }
#endif

// Turns echo off for its lifetime when standard input is a terminal, and keeps the terminal as it
// was whenever a signal ends or stops the process in between (echo goes off again on continuing).
class EchoOff {
public:
    EchoOff() {
#ifdef Q_OS_UNIX
        if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &g_saved) == 0) {
            g_quiet = g_saved;
            g_quiet.c_lflag &= ~tcflag_t(ECHO);
            int index = 0;
            for (const int signal : EndingSignals) install(index++, signal, onEndingSignal);
            install(index++, SIGTSTP, onStop);
            install(index, SIGCONT, onContinue);
            g_quietActive = 1;
            m_active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_quiet) == 0;
            if (!m_active) end();
        }
#endif
    }
    ~EchoOff() {
#ifdef Q_OS_UNIX
        if (m_active) {
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
            end();
        }
#endif
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
#ifdef Q_OS_UNIX
    void end() {
        g_quietActive = 0;
        int index = 0;
        for (const int signal : EndingSignals) uninstall(index++, signal);
        uninstall(index++, SIGTSTP);
        uninstall(index, SIGCONT);
    }
#endif
    bool m_active = false;
};
}  // namespace

bool ReadSecretLine(const QString& Prompt, QString& Line) {
    std::string text;
    int c = 0;
    {
        // Echo goes off before the prompt shows: what is typed once it shows is neither echoed
        // nor thrown away by the switch.
        EchoOff quiet;
        std::fputs(qUtf8Printable(Prompt), stderr);
        std::fflush(stderr);
        while ((c = std::fgetc(stdin)) != EOF && c != '\n') text.push_back(char(c));
    }
    // What comes next starts on a line of its own, also when the answer came through a pipe.
    std::fputc('\n', stderr);
    if (c == EOF && text.empty()) return false;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    Line = QString::fromStdString(text);
    return true;
}

}  // namespace platform
