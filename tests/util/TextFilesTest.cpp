/*
 * Tests the text-file layer in the order data flows through it. EncodeTextLines turns lines into
 * bytes with a byte-order mark and CR LF ends, DecodeTextLines reads bytes back and reports the
 * encoding it found, and WriteTextLines and ReadTextLines do the same through files on disk.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "util/Errors.h"
#include "util/TextFiles.h"

TEST(TextFilesTest, EncodesEachLineWithCrLfAndTheEncodingsMark) {
    const QStringList lines{"[Options]", "Name=Jürgen"};
    EXPECT_EQ(EncodeTextLines(lines, TextEncoding::Utf8),
              QByteArray("\xEF\xBB\xBF[Options]\r\nName=J\xC3\xBCrgen\r\n"));
    // The string is split in two so that the hex escape cannot take the letter a as one more hex
    // digit, and the length 10 is given because the literal holds NUL bytes that would otherwise
    // end it early.
    EXPECT_EQ(EncodeTextLines({"ab"}, TextEncoding::Utf16LE), QByteArray("\xFF\xFE"
                                                                         "a\0b\0\r\0\n\0",
                                                                         10));
    EXPECT_EQ(EncodeTextLines({"ab"}, TextEncoding::Utf16BE), QByteArray("\xFE\xFF"
                                                                         "\0a\0b\0\r\0\n",
                                                                         10));
    // Local8Bit gets no mark, so its bytes are just the lines, each followed by CR LF.
    EXPECT_EQ(EncodeTextLines({"a;b", "c"}, TextEncoding::Local8Bit), QByteArray("a;b\r\nc\r\n"));
    // An empty list still yields the two-byte mark, so an empty UTF-16 file is never zero bytes
    // long.
    EXPECT_EQ(EncodeTextLines({}, TextEncoding::Utf16LE), QByteArray("\xFF\xFE", 2));
}

TEST(TextFilesTest, EveryEncodingSurvivesARoundTrip) {
    const QStringList lines{"[Section]", "Key=Grüße 日本", "", "Last=1"};
    for (TextEncoding encoding : {TextEncoding::Utf16LE, TextEncoding::Utf16BE, TextEncoding::Utf8}) {
        SCOPED_TRACE(int(encoding));
        // The round trip also checks that decoding tells the encoding from the mark alone, with no
        // hint passed in.
        const TextFileContent content = DecodeTextLines(EncodeTextLines(lines, encoding));
        EXPECT_EQ(content.lines, lines);
        EXPECT_EQ(content.encoding, encoding);
    }
    // With no mark, decoding falls back to Local8Bit; only ASCII text is used here because
    // Local8Bit follows the system's code page.
    const TextFileContent plain = DecodeTextLines(EncodeTextLines({"a=1", "b=2"}, TextEncoding::Local8Bit));
    EXPECT_EQ(plain.lines, (QStringList{"a=1", "b=2"}));
    EXPECT_EQ(plain.encoding, TextEncoding::Local8Bit);
}

TEST(TextFilesTest, DecodingAcceptsEveryLineEnd) {
    const struct {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"", {}},
        {"\r\n", {""}},
        {"a\n\rb", {"a", "", "b"}},
    };
    // CR, LF and CR LF each end a line, and LF followed by CR counts as two ends. A final line end
    // adds no empty line, so "\r\n" is one empty line and empty input is no lines.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        EXPECT_EQ(DecodeTextLines(c.bytes).lines, c.lines);
    }
}

TEST(TextFilesTest, FilesAreWrittenWholeAndReadBack) {
    QTemporaryDir temp;
    const QString name = QDir(temp.path()).filePath("Presenzo.ini");
    // A missing file reads as exists false with no lines rather than throwing.
    EXPECT_FALSE(ReadTextLines(name).exists);
    EXPECT_TRUE(ReadTextLines(name).lines.isEmpty());

    // A long file is written first and a short one after it, which checks that the second write
    // replaces the whole file and leaves no tail of the first.
    WriteTextLines(name, {"[Options]", "Long=" + QString(5000, 'x')}, TextEncoding::Utf16LE);
    WriteTextLines(name, {"[Options]", "Short=1"}, TextEncoding::Utf16LE);
    const TextFileContent content = ReadTextLines(name);
    EXPECT_TRUE(content.exists);
    EXPECT_EQ(content.encoding, TextEncoding::Utf16LE);
    EXPECT_EQ(content.lines, (QStringList{"[Options]", "Short=1"}));
}

TEST(TextFilesTest, WritingWhereNoFileCanBeMadeThrows) {
    QTemporaryDir temp;
    // A path whose parent folder is missing and a path that is itself a folder both throw
    // FileError.
    EXPECT_THROW(WriteTextLines(temp.path() + "/missing/Presenzo.ini", {"x"}, TextEncoding::Utf8), FileError);
    EXPECT_THROW(WriteTextLines(temp.path(), {"x"}, TextEncoding::Utf8), FileError);
}
