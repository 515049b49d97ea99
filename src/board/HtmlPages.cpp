#include "board/HtmlPages.h"

#include <QSaveFile>

#include "util/Errors.h"

PageTemplate ReadPageTemplate(const QString& fileName) {
    const TextFileContent content = ReadTextLines(fileName);
    return {content.lines.join(QLatin1Char('\n')), content.encoding};
}

QString ReplaceFirst(const QString& text, const QString& placeholder, const QString& value) {
    const qsizetype at = placeholder.isEmpty() ? -1 : text.indexOf(placeholder, 0, Qt::CaseSensitive);
    if (at < 0) return text;
    QString result = text;
    return result.replace(at, placeholder.size(), value);
}

void WritePageAtomically(const QString& fileName, const QString& page, TextEncoding encoding) {
    QString normalised = page;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    if (normalised.isEmpty() || normalised.endsWith(QLatin1Char('\n'))) lines.removeLast();
    const QByteArray bytes = EncodeTextLines(lines, encoding);

    // No fall-back to writing in place: a page that cannot be replaced whole is not written.
    QSaveFile file(fileName);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FileError(QStringLiteral("Could not write %1: %2").arg(fileName, file.errorString()));
}
