/*
 * Looks a non-empty text up in the program's translation context, returning it unchanged without
 * an application object or a translation.
 */
#include "util/Translation.h"

#include <QCoreApplication>

QString TranslateText(const QString& text) {
    if (text.isEmpty() || !QCoreApplication::instance()) return text;
    const QByteArray source = text.toUtf8();
    const QString translated = QCoreApplication::translate(TranslationContext, source.constData());
    return translated.isEmpty() ? text : translated;
}
