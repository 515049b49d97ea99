/*
 * Shared helpers for the tool's commands: a wrong argument is thrown as a UsageProblem, lines go
 * to standard output or, after the tool's name, to standard error, and file and name arguments are
 * checked before any command uses them.
 */
#include "dbtool/CommandLine.h"

#include <QFileInfo>
#include <cstdio>

namespace {
constexpr int MaxNameLength = 50;
}

void wrongCommandLine(const QString& text) { throw UsageProblem{text}; }

void say(const QString& text) { std::fprintf(stdout, "%s\n", qUtf8Printable(text)); }

void tell(const QString& text) { std::fprintf(stderr, "presenzo-dbtool: %s\n", qUtf8Printable(text)); }

// An empty name and ":memory:" are refused, since SQLite would open neither as a file on disk; any
// other name comes back as an absolute path.
QString fileArgument(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(":memory:"))
        wrongCommandLine(QStringLiteral("\"%1\" is not a file name.").arg(name));
    return QFileInfo(name).absoluteFilePath();
}

QString nameArgument(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) wrongCommandLine(QStringLiteral("An employee needs a name."));
    // The length is counted after trimming, so "  Ann  " is kept as "Ann"; 51 characters are
    // refused.
    if (trimmed.size() > MaxNameLength)
        wrongCommandLine(QStringLiteral("A name has at most %1 characters.").arg(MaxNameLength));
    for (const QChar c : trimmed)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            wrongCommandLine(QStringLiteral("A name must not hold line breaks or control characters."));
    return trimmed;
}
