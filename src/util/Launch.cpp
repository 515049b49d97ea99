/*
 * Starts programs and opens documents or addresses through the platform launcher, and reports
 * failures in a message box with no owner. launch tries three things in order: a program resolved
 * from the name, a direct start when arguments are given, and last, opening an address or an
 * existing file. launchOrReport adds the error message on top of that. OpenInternetAddress does
 * not use that chain: after the optional question it hands the address straight to the launcher.
 */
#include "util/Launch.h"

#include <QFileInfo>
#include <QUrl>

#include "platform/DefaultPrograms.h"
#include "platform/Services.h"
#include "util/Messages.h"
#include "util/Prompts.h"

namespace {
// Launch messages have no owner window.
void showLaunchError(const QString& text) {
    prompts().messageBox(nullptr, text, QStringLiteral("Launch Error"), mb::MB_OK);
}

// "http://...", "mailto:..."; a one-letter scheme would be a drive letter, not an address.
bool isAddress(const QString& text) {
    const QUrl url(text);
    // "C:/data" parses with the scheme "c", which is one letter, so it is treated as a path and
    // checked for existence instead.
    return url.isValid() && url.scheme().size() > 1;
}

bool launch(const QString& fileName, const QStringList& arguments) {
    const QString program = platform::resolveProgram(fileName);
    if (!program.isEmpty()) return platform::launcher().start(program, arguments);
    // When no program was resolved, a start with arguments is still tried on the name as given.
    if (!arguments.isEmpty()) return platform::launcher().start(fileName, arguments);
    if (isAddress(fileName) || QFileInfo::exists(fileName)) return platform::launcher().open(fileName);
    return false;
}

bool launchOrReport(const QString& fileName, const QStringList& arguments) {
    if (launch(fileName, arguments)) return true;
    showLaunchError(QStringLiteral("Could not launch ") + fileName);
    return false;
}
}  // namespace

bool LaunchFile(const QString& FileName) { return launchOrReport(FileName, {}); }

bool LaunchFileWithParams(const QString& FileName, const QString& Params) {
    return launchOrReport(FileName, Params.isEmpty() ? QStringList() : QStringList{Params});
}

bool OpenInternetAddress(const QString& Address, bool Ask) {
    if (Ask && ConfirmMessage(QStringLiteral("Connect to the Internet now?"), mb::MB_YESNO) != mb::IDYES) return false;
    if (platform::launcher().open(Address)) return true;
    showLaunchError(QStringLiteral("Could not start your Internet browser"));
    return false;
}

QString GetOpenCommand(const QString& Extension) { return platform::defaultProgramForExtension(Extension); }
