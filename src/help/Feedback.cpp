/*
 * Builds a "mailto:" link for feedback with a fixed subject and the message as its body. Line
 * breaks are made CR LF first, and the subject and body are then percent-encoded. The other
 * function gives the text shown when no mail program took the link.
 */
#include "help/Feedback.h"

#include <QUrl>

#include "updates/Maker.h"

namespace {
// Mail bodies break lines with CR LF.
QString mailLineBreaks(QString text) {
    // CR LF and lone CR are both made LF first, so the last step does not double them:
    // "a\r\nb\rc\nd" becomes "a\r\nb\r\nc\r\nd".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    text.replace(QChar('\n'), QStringLiteral("\r\n"));
    return text;
}

// Percent-encoding yields only ASCII, so reading it as Latin-1 loses nothing.
QString encoded(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }
}  // namespace

QString FeedbackMailAddress(const QString& message) {
    return QStringLiteral("mailto:") + SupportMailAddress + QStringLiteral("?subject=") +
           encoded(QStringLiteral("Presenzo Feedback")) + QStringLiteral("&Body=") + encoded(mailLineBreaks(message));
}

QString FeedbackNotSentText() {
    return QStringLiteral("No mail program could be started to send your message. Please send it to %1 yourself.")
        .arg(SupportMailAddress);
}
