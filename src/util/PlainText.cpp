/*
 * Turns stored text into a tool tip that Qt never reads as markup.
 */
#include "util/PlainText.h"

#include <QTextDocument>

QString PlainTextToolTip(const QString& text) {
    if (text.isEmpty()) return {};
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}
