#pragma once

#include <QString>

// What every command of presenzo-dbtool shares: its exit codes, how it tells a wrong command line,
// and how it reads the names it is given.

// Exit codes: 0 done, 1 the work failed, 2 the command line was wrong, 3 the check found damage.
constexpr int ExitFailed = 1, ExitUsage = 2, ExitDamaged = 3;

// A command line the tool cannot follow; told before the usage text.
struct UsageProblem {
    QString text;
};

[[noreturn]] void wrongCommandLine(const QString& text);

// One line on standard output.
void say(const QString& text);

// One line on standard error, after the tool's name.
void tell(const QString& text);

// A file the tool names, made absolute so that SQLite reads it as a path and never as a URI.
QString fileArgument(const QString& name);

// An employee's name as the program's windows take it: trimmed, at most 50 characters, no line
// breaks or control characters.
QString nameArgument(const QString& name);
