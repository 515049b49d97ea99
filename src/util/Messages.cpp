/*
 * Wraps the prompt service's message box with a caption chosen from the flags, and turns a
 * database error list into the text of a warning.
 */
#include "util/Messages.h"

namespace {
QString captionFor(int flags) {
    // The whole flag value is matched, so an icon combined with buttons, such as 32 | MB_YESNO =
    // 36, gets no caption.
    switch (flags) {
        case mb::MB_ICONSTOP: return QStringLiteral("Stop");
        case mb::MB_ICONQUESTION: return QStringLiteral("Question");
        case mb::MB_ICONWARNING: return QStringLiteral("Warning");
        case mb::MB_ICONINFORMATION: return QStringLiteral("Information");
        default: return {};
    }
}
}  // namespace

int ShowMessageBox(const QString& Text, int Flags) {
    return prompts().messageBox(nullptr, Text, captionFor(Flags), Flags);
}

int ConfirmMessage(const QString& Text, int Buttons) {
    return prompts().messageBox(nullptr, Text, QStringLiteral("Confirmation"),
                                Buttons | mb::MB_ICONQUESTION);
}

QString GetADOErrorText(const DbErrorList& errors) {
    if (errors.isEmpty()) return {};
    // Only the last error is shown, numbered as the last of the list: three errors give "ADO Error
    // 3 of 3:".
    const int count = int(errors.size());
    return QStringLiteral("ADO Error %1 of %2:").arg(count).arg(count) + QStringLiteral("\r\r") +
           errors.last().description;
}

void ShowADOErrors(const DbErrorList& errors) {
    const QString text = GetADOErrorText(errors);
    if (!text.isEmpty()) prompts().messageBox(nullptr, text, QStringLiteral("Warning"), mb::MB_ICONWARNING);
}
