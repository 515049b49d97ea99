#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Text files as the program writes them: one of three encodings, every line ending in CR LF.
enum class TextEncoding {
    Utf16LE,    // UTF-16 little-endian with a byte-order mark
    Utf16BE,    // UTF-16 big-endian with a byte-order mark (only ever met when reading)
    Utf8,       // UTF-8 with a byte-order mark
    Local8Bit,  // the system's 8-bit code page, no byte-order mark
    Latin1,     // 8-bit text the system's code page cannot read, kept byte for byte (no mark)
};

struct TextFileContent {
    QStringList lines;
    TextEncoding encoding = TextEncoding::Local8Bit;  // what the file was read with
    bool exists = false;                              // false when there was no file to read
};

// Splits bytes into lines, choosing the encoding by the byte-order mark (none: the 8-bit code
// page, or Latin1 when the bytes are not valid there, so that writing them back gives the same
// bytes). Lines may end in CR LF, LF or CR; a final line break does not make an extra empty line.
TextFileContent DecodeTextLines(const QByteArray& bytes);

// Each line followed by CR LF, in the given encoding, with its byte-order mark when it has one.
QByteArray EncodeTextLines(const QStringList& lines, TextEncoding encoding);

// Whether every character of the lines can be written in the encoding.
bool CanEncodeTextLines(const QStringList& lines, TextEncoding encoding);

// Reads a whole text file. A missing file gives no lines and exists == false; a file that exists
// but cannot be read throws FileError.
TextFileContent ReadTextLines(const QString& fileName);

// Writes the whole file at once, replacing it; throws FileError when it cannot be written.
void WriteTextLines(const QString& fileName, const QStringList& lines, TextEncoding encoding);
