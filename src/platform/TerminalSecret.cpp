#include "platform/TerminalSecret.h"

#include <QtGlobal>

#include <cstdio>
#include <string>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

namespace platform {
namespace {
// Turns echo off for its lifetime when standard input is a terminal.
class EchoOff {
public:
    EchoOff() {
#ifdef Q_OS_UNIX
        if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &m_saved) == 0) {
            termios quiet = m_saved;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            m_active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
#endif
    }
    ~EchoOff() {
#ifdef Q_OS_UNIX
        if (m_active) {
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
            std::fputc('\n', stderr);
        }
#endif
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
#ifdef Q_OS_UNIX
    termios m_saved{};
#endif
    bool m_active = false;
};
}  // namespace

bool ReadSecretLine(const QString& Prompt, QString& Line) {
    std::fputs(qUtf8Printable(Prompt), stderr);
    std::fflush(stderr);
    EchoOff quiet;
    std::string text;
    int c = 0;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n') text.push_back(char(c));
    if (c == EOF && text.empty()) return false;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    Line = QString::fromStdString(text);
    return true;
}

}  // namespace platform
