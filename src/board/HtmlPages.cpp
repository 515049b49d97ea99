/*
 * Provides page-file helpers: reading a template together with its stored encoding, replacing one
 * placeholder, and writing a page through EncodeTextLines and WriteFileWhole.
 */
#include "board/HtmlPages.h"

#include "util/Errors.h"
#include "util/SafeFile.h"

PageTemplate ReadPageTemplate(const QString& fileName) {
    const TextFileContent content = ReadTextLines(fileName);
    // The lines are joined with LF whatever their ends were in the file. The encoding is kept so
    // the page can be written back in the same encoding.
    return {content.lines.join(QLatin1Char('\n')), content.encoding};
}

QString ReplaceFirst(const QString& text, const QString& placeholder, const QString& value) {
    // An empty placeholder leaves the text unchanged instead of matching at position 0.
    const qsizetype at = placeholder.isEmpty() ? -1 : text.indexOf(placeholder, 0, Qt::CaseSensitive);
    if (at < 0) return text;
    QString result = text;
    return result.replace(at, placeholder.size(), value);
}

void WritePageAtomically(const QString& fileName, const QString& page, TextEncoding encoding) {
    QString normalised = page;
    // CR LF is replaced before lone CR, so "a\r\nb" gives one line break, not two.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    // A final line break would leave an empty last item and so an extra blank line. For example,
    // "a\nb\n" splits to "a", "b", "" and keeps "a", "b". An empty page gives no lines at all.
    if (normalised.isEmpty() || normalised.endsWith(QLatin1Char('\n'))) lines.removeLast();
    const QByteArray bytes = EncodeTextLines(lines, encoding);
    WriteFileWhole(fileName, bytes, InPlaceWrite::Never);
}
