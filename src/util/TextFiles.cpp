/*
 * Reads and writes line-based text files and keeps track of their encoding. Decoding detects a
 * byte-order mark, skips it, decodes the rest and splits it into lines. Encoding ends each line
 * with CR LF and puts the encoding's mark back in front. WriteTextLines writes through
 * WriteFileWhole, which writes in place when the folder refuses new files.
 */
#include "util/TextFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include "util/Errors.h"
#include "util/SafeFile.h"

namespace {
const QByteArray Utf16LEMark("\xFF\xFE", 2);
const QByteArray Utf16BEMark("\xFE\xFF", 2);
const QByteArray Utf8Mark("\xEF\xBB\xBF", 3);

QStringConverter::Encoding converterFor(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf16LE: return QStringConverter::Utf16LE;
        case TextEncoding::Utf16BE: return QStringConverter::Utf16BE;
        case TextEncoding::Utf8: return QStringConverter::Utf8;
        case TextEncoding::Latin1: return QStringConverter::Latin1;
        case TextEncoding::Local8Bit: break;
    }
    return QStringConverter::System;
}

QByteArray markOf(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf16LE: return Utf16LEMark;
        case TextEncoding::Utf16BE: return Utf16BEMark;
        case TextEncoding::Utf8: return Utf8Mark;
        case TextEncoding::Local8Bit:
        case TextEncoding::Latin1: break;
    }
    // Latin1 and Local8Bit files carry no mark, so reading one back gives Local8Bit, or Latin1
    // when the system encoding cannot decode the bytes.
    return {};
}

TextEncoding detectEncoding(const QByteArray& bytes) {
    if (bytes.startsWith(Utf8Mark)) return TextEncoding::Utf8;
    if (bytes.startsWith(Utf16LEMark)) return TextEncoding::Utf16LE;
    if (bytes.startsWith(Utf16BEMark)) return TextEncoding::Utf16BE;
    return TextEncoding::Local8Bit;
}

QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text.at(i);
        if (c != '\r' && c != '\n') continue;
        lines << text.mid(start, i - start);
        // CR LF counts as one break, and a lone CR or LF counts as one break each: "a\r\n\nb"
        // gives "a", "", "b". A break at the very end adds no empty last line.
        if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines << text.mid(start);
    return lines;
}
}  // namespace

TextFileContent DecodeTextLines(const QByteArray& bytes) {
    TextFileContent content;
    content.exists = true;
    content.encoding = detectEncoding(bytes);
    // The mark's length is skipped; in the markless 8-bit case that length is zero, so the whole
    // buffer is decoded.
    const QByteArray body = bytes.mid(markOf(content.encoding).size());
    QStringDecoder decoder(converterFor(content.encoding));
    QString text = decoder.decode(body);
    // Only the markless case falls back. Latin1 maps every byte to a character, so this decoding
    // cannot fail again.
    if (decoder.hasError() && content.encoding == TextEncoding::Local8Bit) {
        content.encoding = TextEncoding::Latin1;
        text = QString::fromLatin1(body);
    }
    content.lines = splitLines(text);
    return content;
}

QByteArray EncodeTextLines(const QStringList& lines, TextEncoding encoding) {
    QString text;
    for (const QString& line : lines) text += line + QStringLiteral("\r\n");
    QStringEncoder encoder(converterFor(encoding));
    return markOf(encoding) + QByteArray(encoder.encode(text));
}

bool CanEncodeTextLines(const QStringList& lines, TextEncoding encoding) {
    // Only Latin1 is checked, since a character above 0xFF cannot be stored in it; every other
    // encoding is reported as able to hold the lines.
    if (encoding != TextEncoding::Latin1) return true;
    for (const QString& line : lines)
        for (QChar c : line)
            if (c.unicode() > 0xFF) return false;
    return true;
}

TextFileContent ReadTextLines(const QString& fileName) {
    QFile file(fileName);
    // A missing path or a folder gives a default TextFileContent. A file that exists but cannot be
    // opened throws FileError instead.
    if (!QFileInfo(fileName).isFile()) return {};
    if (!file.open(QIODevice::ReadOnly)) throw FileError("Could not read " + fileName + ": " + file.errorString());
    return DecodeTextLines(file.readAll());
}

void WriteTextLines(const QString& fileName, const QStringList& lines, TextEncoding encoding) {
    // Where the folder forbids new files but the file itself may be written, it is written in place.
    WriteFileWhole(fileName, EncodeTextLines(lines, encoding), InPlaceWrite::WhenFolderLocked);
}
