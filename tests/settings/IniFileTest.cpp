/*
 * Tests check IniFile, which reads a settings file into memory, answers typed reads and writes
 * with case-insensitive section and key names, and writes the result back with updateFile. The
 * tests cover which encoding is detected and kept, the CRLF line endings used on write, and
 * keeping comments, spacing and untouched sections across a rewrite. They also cover how integers,
 * booleans, times and floats are parsed and where they fall back to the default, and refusing
 * names or values that could not be read back as written. Each test works in its own temporary
 * folder and writes the file first with writeIni or writeBytes.
 */
#include <gtest/gtest.h>

#include <QStringEncoder>
#include <QTemporaryDir>

#include "SettingsFiles.h"
#include "settings/IniFile.h"
#include "util/Errors.h"

namespace {
class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // All file paths point into this test's own temporary folder, which is removed when the
    // fixture goes away.
    QString path(const QString& name = "Presenzo.ini") const { return dir.filePath(name); }

    IniFile iniWith(const QString& text) {
        writeIni(path(), text);
        return IniFile(path());
    }
};

struct EncodingCase {
    const char* name;
    TextEncoding encoding;
    QByteArray mark;
    QStringConverter::Encoding converter;
};

// Builds the exact bytes of a file: the case's mark, if any, followed by the text in the case's
// encoding.
QByteArray encode(const QString& text, const EncodingCase& c) {
    QStringEncoder encoder(c.converter);
    return c.mark + QByteArray(encoder.encode(text));
}
}  // namespace

TEST_F(IniFileTest, KeepsTheEncodingItWasReadWithAndWritesCrLf) {
    const EncodingCase cases[] = {
        {"utf8", TextEncoding::Utf8, QByteArray("\xEF\xBB\xBF"), QStringConverter::Utf8},
        {"utf16le", TextEncoding::Utf16LE, QByteArray("\xFF\xFE"), QStringConverter::Utf16LE},
        {"utf16be", TextEncoding::Utf16BE, QByteArray("\xFE\xFF"), QStringConverter::Utf16BE},
        {"8-bit", TextEncoding::Local8Bit, QByteArray(), QStringConverter::System},
    };
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The 8-bit case uses only plain letters, because the system code page cannot be relied on
        // to hold the others.
        const bool unicode = c.encoding != TextEncoding::Local8Bit;
        const QString place = unicode ? QString::fromUtf8("Zürich Ωmega") : QString("Zurich");
        const QString file = path(QString(c.name) + ".ini");
        writeBytes(file, encode("[Options]\nLanguage=" + place + "\n", c));

        IniFile ini(file);
        EXPECT_EQ(ini.encoding(), c.encoding);
        EXPECT_EQ(ini.readString("Options", "Language", ""), place);
        ini.writeString("Defaults", "LastLogin", place);
        // updateFile writes CRLF line endings, adds a blank line after each section, and uses the
        // same mark and encoding the file was read with.
        ini.updateFile();

        const QString expected =
            "[Options]\r\nLanguage=" + place + "\r\n\r\n[Defaults]\r\nLastLogin=" + place + "\r\n\r\n";
        EXPECT_EQ(readBytes(file), encode(expected, c));
        IniFile reread(file);
        // Reading back with lower-case names checks that the new section and key are found
        // regardless of case.
        EXPECT_EQ(reread.readString("defaults", "lastlogin", ""), place);
    }
}

TEST_F(IniFileTest, NewFileIsWrittenInThe8BitCodePageWithoutMark) {
    IniFile ini(path());
    // No file exists yet, so the object starts empty and nothing is read from disk.
    EXPECT_FALSE(ini.sectionExists("Options"));
    ini.writeInteger("Options", "RefreshRate", 30);
    ini.updateFile();
    // A new file gets no mark, and CRLF endings just like a file that was read.
    EXPECT_EQ(readBytes(path()), QByteArray("[Options]\r\nRefreshRate=30\r\n\r\n"));
}

TEST_F(IniFileTest, SectionsAndKeysIgnoreCaseAndKeepTheirFirstSpelling) {
    IniFile ini = iniWith("[Options]\nFontSize=9\n");
    EXPECT_TRUE(ini.sectionExists("OPTIONS"));
    EXPECT_TRUE(ini.valueExists("options", "FONTSIZE"));
    EXPECT_EQ(ini.readInteger("oPtIoNs", "fontsize", 0), 9);
    // Writing with different case updates the existing line, and the section and key keep the
    // spelling they first had.
    ini.writeInteger("OPTIONS", "FONTSIZE", 10);
    EXPECT_EQ(ini.lines(), (QStringList{"[Options]", "FontSize=10", ""}));
}

TEST_F(IniFileTest, KeepsOrderCommentsAndSectionsItDoesNotTouch) {
    IniFile ini = iniWith(
        "[Form1]\nHeight=600\n; placed by hand\nMaximized=1\n\n[MainGrid]\nCol0=40\nCol1=120\n[Options]\nZeta=1\n"
        "Alpha=2\n");
    EXPECT_EQ(ini.sections(), (QStringList{"Form1", "MainGrid", "Options"}));
    // Keys are listed in file order, not sorted.
    EXPECT_EQ(ini.keys("options"), (QStringList{"Zeta", "Alpha"}));
    ini.writeString("Options", "Middle", "3");
    ini.writeString("Defaults", "ShowTips", "1");
    // A new key is placed after the last key of its section and before the blank line. A new
    // section goes at the end of the file.
    ini.updateFile();
    EXPECT_EQ(IniFile(path()).lines(), (QStringList{"[Form1]", "Height=600", "; placed by hand", "Maximized=1", "",
                                                    "[MainGrid]", "Col0=40", "Col1=120", "", "[Options]", "Zeta=1",
                                                    "Alpha=2", "Middle=3", "", "[Defaults]", "ShowTips=1", ""}));
}

TEST_F(IniFileTest, TextIsEverythingAfterTheFirstEquals) {
    // Keys are trimmed, but everything after the first '=' is the value, trailing space included.
    IniFile ini = iniWith("[Options]\nConnection=a=b;c = d \n  Spaced Key =x\nEmpty=\n");
    EXPECT_EQ(ini.readString("Options", "Connection", ""), "a=b;c = d ");
    EXPECT_EQ(ini.readString("Options", "Spaced Key", ""), "x");
    // A key that is present with an empty value gives "", not the default.
    EXPECT_EQ(ini.readString("Options", "Empty", "default"), "");
    EXPECT_EQ(ini.readString("Options", "Missing", "default"), "default");
    EXPECT_EQ(ini.readString("Nowhere", "Empty", "default"), "default");
}

TEST_F(IniFileTest, ReadsIntegersDecimalOrHexAndFallsBackOnAnythingElse) {
    const struct {
        const char* value;
        int expected;
    } cases[] = {
        {"12", 12},    {"-7", -7},   {" 42 ", 42},   {"0x1F", 31}, {"0XfF", 255}, {"0xFFFFFFFF", -1},   {"0x", -99},
        {"0xG1", -99}, {"abc", -99}, {"12abc", -99}, {"", -99},    {"1.5", -99},  {"99999999999", -99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        IniFile ini = iniWith(QString("[S]\nK=") + c.value + "\n");
        EXPECT_EQ(ini.readInteger("S", "K", -99), c.expected);
    }
    EXPECT_EQ(iniWith("[S]\n").readInteger("S", "K", -99), -99);
}

TEST_F(IniFileTest, ReadsBooleansAsIntegersAndWritesOneOrZero) {
    const struct {
        const char* value;
        bool whenDefaultFalse;
        bool whenDefaultTrue;
    } cases[] = {
        {"1", true, true},     {"0", false, false},  {"5", true, true},     {"-1", true, true},
        {"0x0", false, false}, {"yes", false, true}, {"true", false, true}, {"", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        IniFile ini = iniWith(QString("[S]\nK=") + c.value + "\n");
        EXPECT_EQ(ini.readBool("S", "K", false), c.whenDefaultFalse);
        EXPECT_EQ(ini.readBool("S", "K", true), c.whenDefaultTrue);
    }
    IniFile ini(path("bools.ini"));
    ini.writeBool("S", "On", true);
    ini.writeBool("S", "Off", false);
    EXPECT_EQ(ini.readString("S", "On", ""), "1");
    EXPECT_EQ(ini.readString("S", "Off", ""), "0");
}

TEST_F(IniFileTest, ReadsTimesWithOptionalSecondsAndWritesAllThreeParts) {
    const struct {
        const char* value;
        QTime expected;
    } cases[] = {
        {"09:00:00", QTime(9, 0)},       {"9:5", QTime(9, 5)}, {"17:30", QTime(17, 30)},
        {"23:59:59", QTime(23, 59, 59)}, {"", QTime(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(iniWith(QString("[S]\nT=") + c.value + "\n").readTime("S", "T", QTime(1, 2)), c.expected);
    }
    // Only a missing key gives the default time.
    EXPECT_EQ(iniWith("[S]\n").readTime("S", "T", QTime(1, 2)), QTime(1, 2));
    // Each of these throws ConversionError instead of falling back: a word, an hour or minute out
    // of range, the wrong separator, or four parts.
    for (const char* bad : {"nine", "25:00", "9.30", "10:61", "1:2:3:4"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(iniWith(QString("[S]\nT=") + bad + "\n").readTime("S", "T", QTime(1, 2)), ConversionError);
    }
    IniFile ini(path("times.ini"));
    ini.writeTime("Scheduler", "StartTime", QTime(9, 0));
    ini.writeTime("Scheduler", "EndTime", QTime(17, 5, 9));
    EXPECT_EQ(ini.readString("Scheduler", "StartTime", ""), "09:00:00");
    EXPECT_EQ(ini.readString("Scheduler", "EndTime", ""), "17:05:09");
}

TEST_F(IniFileTest, WritesFloatsInTheShortestFormAndReadsThemBack) {
    IniFile ini(path());
    // The shortest form writes 4.0 as "4", with no decimal point.
    ini.writeFloat("Settings", "Build", 4);
    ini.writeFloat("Settings", "Ratio", 0.1);
    ini.writeFloat("Settings", "Big", 1234.5);
    EXPECT_EQ(ini.readString("Settings", "Build", ""), "4");
    EXPECT_EQ(ini.readString("Settings", "Ratio", ""), "0.1");
    EXPECT_EQ(ini.readFloat("Settings", "Big", 0), 1234.5);
    ini.writeString("Settings", "Bad", "four");
    // Text that is not a number gives the default, with no exception.
    EXPECT_EQ(ini.readFloat("Settings", "Bad", 2.5), 2.5);
}

TEST_F(IniFileTest, ErasesSectionsAndDeletesKeys) {
    IniFile ini = iniWith("[A]\nX=1\nY=2\nx=3\n[B]\nZ=4\n[C]\nW=5\n");
    // With the same key written twice in different case, reads see the first one.
    EXPECT_EQ(ini.readString("A", "X", ""), "1");  // the first of a key written twice counts
    // deleteKey removes every line of that key in any case. After it, "x" is gone as well as "X".
    ini.deleteKey("a", "X");
    EXPECT_FALSE(ini.valueExists("A", "x"));
    EXPECT_EQ(ini.readString("A", "Y", ""), "2");
    // Erasing a section removes its header and its keys, and leaves the sections around it as they
    // were.
    ini.eraseSection("b");
    EXPECT_FALSE(ini.sectionExists("B"));
    EXPECT_EQ(ini.readString("C", "W", ""), "5");
    ini.writeString("C", "V", "6");
    EXPECT_EQ(ini.lines(), (QStringList{"[A]", "Y=2", "", "[C]", "W=5", "V=6", ""}));
}

TEST_F(IniFileTest, SectionNamedTwiceIsReadAsOne) {
    // A section named again later in any case is merged into the first one and keeps the first
    // spelling.
    IniFile ini = iniWith("[A]\nX=1\n[B]\nY=2\n[a]\nZ=3\n");
    EXPECT_EQ(ini.sections(), (QStringList{"A", "B"}));
    EXPECT_EQ(ini.readString("A", "Z", ""), "3");
}

TEST_F(IniFileTest, FailedWriteThrowsNamingTheFileAndLeavesItAsItWas) {
    writeBytes(path("not-a-folder"), "plain file");
    const QString unwritable = path("not-a-folder/Presenzo.ini");
    // The path lies under a plain file, so writing it must fail.
    IniFile ini(unwritable);
    ini.writeString("Options", "Language", "English");
    try {
        ini.updateFile();
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_TRUE(error.message().contains(unwritable)) << error.message().toStdString();
    }
    // The failed write leaves the plain file in the way exactly as it was.
    EXPECT_EQ(readBytes(path("not-a-folder")), QByteArray("plain file"));
}

namespace {
// Everything a reader can see in a settings file: sections, and each one's keys and values.
QStringList contentsOf(const IniFile& ini) {
    QStringList out;
    for (const QString& section : ini.sections())
        for (const QString& key : ini.keys(section))
            out << section + "/" + key + "=" + ini.readString(section, key, "<missing>");
    return out;
}
}  // namespace

TEST_F(IniFileTest, RewritingKeepsBlankLinesCommentsAndSpacing) {
    // Spaces around the key and '=', a bracket header with inner spaces, comments and runs of
    // blank lines must all survive a rewrite.
    const QByteArray original =
        "; written by hand\r\n\r\n[Options]\r\n  Language = English\r\n\r\n\r\n; colours\r\nFontColor=0\r\n\r\n"
        "[ Scheduler ]\r\nStartTime=09:00:00\r\n\r\n";
    writeBytes(path(), original);
    IniFile ini(path());
    // Only the key is trimmed, so the value keeps the space that follows '='.
    EXPECT_EQ(ini.readString("Options", "Language", ""), " English");
    EXPECT_EQ(ini.readTime("Scheduler", "StartTime", {}), QTime(9, 0));
    // Writing the value it already has leaves the original line untouched, spacing included, so
    // the bytes written are identical.
    ini.writeString("Options", "Language", " English");  // unchanged: the line stays as it was
    ini.updateFile();
    EXPECT_EQ(readBytes(path()), original);

    IniFile changed(path());
    // A changed value replaces only that line, and the new Font key is added right after
    // FontColor, before the blank lines that end the section.
    changed.writeString("Options", "FontColor", "255");
    changed.writeString("Options", "Font", "DejaVu Sans");
    changed.updateFile();
    EXPECT_EQ(readBytes(path()), QByteArray("; written by hand\r\n\r\n[Options]\r\n  Language = English\r\n\r\n\r\n"
                                            "; colours\r\nFontColor=255\r\nFont=DejaVu Sans\r\n\r\n"
                                            "[ Scheduler ]\r\nStartTime=09:00:00\r\n\r\n"));
}

TEST_F(IniFileTest, AByteOrderMarkInsideTheFileIsNoPartOfTheText) {
    // A second mark after the first one hid the first section.
    const QByteArray twice = QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[Options]\r\nLanguage=Deutsch\r\n\xEF\xBB\xBFKey=1\r\n");
    writeBytes(path(), twice);
    IniFile ini(path());
    EXPECT_EQ(ini.encoding(), TextEncoding::Utf8);
    EXPECT_EQ(ini.sections(), QStringList{"Options"});
    EXPECT_EQ(ini.readString("Options", "Language", ""), "Deutsch");
    EXPECT_EQ(ini.readInteger("Options", "Key", 0), 1);
    ini.updateFile();
    // Only one mark is written back, and the stray mark before Key is gone.
    EXPECT_EQ(readBytes(path()), QByteArray("\xEF\xBB\xBF[Options]\r\nLanguage=Deutsch\r\nKey=1\r\n\r\n"));

    QStringEncoder utf16(QStringConverter::Utf16LE);
    // In a UTF-16 file, a mark character that appears as the first character of the text is also
    // ignored.
    writeBytes(path("u16.ini"),
               QByteArray("\xFF\xFE") + QByteArray(utf16.encode(QString(QChar(0xFEFF)) + "[Options]\r\nA=1\r\n")));
    EXPECT_EQ(IniFile(path("u16.ini")).readInteger("Options", "A", 0), 1);
}

TEST_F(IniFileTest, EightBitTextTheSystemCannotReadIsKeptByteForByte) {
    // Windows-1252 text: not valid UTF-8, so it used to come back as replacement characters.
    const QByteArray original("[Options]\r\nLanguage=Fran\xE7" "ais\r\nHTMLSchedulePath=C:\\Z\xFCrich\\\r\n\r\n");
    writeBytes(path(), original);
    IniFile ini(path());
    EXPECT_EQ(ini.encoding(), TextEncoding::Latin1);
    EXPECT_EQ(ini.readString("Options", "Language", ""), QString::fromUtf8("Français"));
    ini.writeInteger("Options", "RefreshRate", 30);
    ini.updateFile();
    EXPECT_EQ(readBytes(path()), QByteArray("[Options]\r\nLanguage=Fran\xE7" "ais\r\nHTMLSchedulePath=C:\\Z\xFCrich\\\r\n"
                                            "RefreshRate=30\r\n\r\n"));

    // A value the 8-bit text cannot hold turns the file into marked UTF-8 with nothing lost.
    IniFile wider(path());
    wider.writeString("Defaults", "LastLogin", QString::fromUtf8("Ωmega"));
    wider.updateFile();
    EXPECT_TRUE(readBytes(path()).startsWith("\xEF\xBB\xBF[Options]"));
    IniFile back(path());
    EXPECT_EQ(back.readString("Options", "Language", ""), QString::fromUtf8("Français"));
    EXPECT_EQ(back.readString("Defaults", "LastLogin", ""), QString::fromUtf8("Ωmega"));
}

// A value with a line break was written as it stood and came back as the start of the value plus
// keys made of the rest.
TEST_F(IniFileTest, ValuesAndNamesThatCannotReadBackAreRefused) {
    writeIni(path(), "[Defaults]\nLastLogin=ann\n");
    // The refused writes are line breaks in values, names that are empty, padded with spaces,
    // containing '=' or line breaks, or starting with '[' or ';', and a name that starts with a
    // mark character.
    const std::tuple<QString, QString, QString> refused[] = {
        {"Defaults", "LastLogin", "ann\nSecurity=0"},
        {"Defaults", "LastLogin", "ann\r\n"},
        {"Options", "DataPath", "/srv/data\r[Options]"},
        {"Options", "", "x"},
        {"Options", "a=b", "x"},
        {"Options", " Padded", "x"},
        {"Options", "[Section]", "x"},
        {"Options", ";comment", "x"},
        {"Options", "Two\nLines", "x"},
        {"Two\nLines", "Key", "x"},
        {" Options", "Key", "x"},
        {"Options", QString(QChar(0xFEFF)) + "Key", "x"},
    };
    for (const auto& [section, key, value] : refused) {
        SCOPED_TRACE((section + "/" + key + "=" + value).toStdString());
        IniFile ini(path());
        // Each refused write throws AppError and changes nothing, so rewriting the file afterwards
        // leaves only the original key.
        EXPECT_THROW(ini.writeString(section, key, value), AppError);
        ini.updateFile();
        EXPECT_EQ(contentsOf(IniFile(path())), QStringList{"Defaults/LastLogin=ann"});
    }
    try {
        IniFile(path()).writeString("Defaults", "LastLogin", "a\nb");
    } catch (const AppError& error) {
        // The message names both the key and the section.
        EXPECT_EQ(error.message(),
                  "The value of \"LastLogin\" in section \"Defaults\" holds a line break, which a settings file cannot "
                  "keep.");
    }
}

TEST_F(IniFileTest, WhatIsWrittenReadsBackTheSame) {
    // Values with spaces at either end, '=', tabs, quotes, brackets, characters outside the BMP,
    // an empty value and a leading mark character must all read back unchanged.
    const std::pair<QString, QString> unusual[] = {
        {"Key", "  spaced value  "}, {"Key With Spaces", "="},        {"Sum", "a=b=c"},
        {"Tab", "\tx\t"},            {"Quote", "\"quoted\" ;not a comment"}, {"Bracket", "[Options]"},
        {"Unicode", QString::fromUtf8("Zürich Ωmega 😀")},           {"Empty", ""},
        {"Mark", QString(QChar(0xFEFF)) + "x"},
    };
    IniFile ini(path());
    // The section name holds "] " inside it and still reads back, as does a section name starting
    // with '['.
    for (const auto& [key, value] : unusual) ini.writeString("Odd ] Name", key, value);
    ini.writeString("[Nested", "Key", "1");
    ini.updateFile();
    IniFile back(path());
    for (const auto& [key, value] : unusual) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(back.readString("Odd ] Name", key, "<missing>"), value);
    }
    EXPECT_EQ(back.readString("[Nested", "Key", ""), "1");
    // The reread file must hold exactly the same sections, keys and values as the object that
    // wrote it.
    EXPECT_EQ(contentsOf(back), contentsOf(ini));
}

TEST_F(IniFileTest, OddFilesReadBackTheSameAfterARewrite) {
    // The files are: empty, only a mark, an unclosed header, an empty name and a key with no '=',
    // keys before any header, CR-only endings, a commented key, padding, text after a header,
    // UTF-16 bytes, and a value with high bytes.
    const QByteArray files[] = {
        "",
        "\xEF\xBB\xBF",
        "[",
        "[]\r\n=value\r\nKey\r\n",
        "before=first\r\n\r\n[A]\r\nx=1\r\nX=2\r\n[B]\r\n[a]\r\ny=3\r\n",
        "[A]\rx=1\ry=2\r",
        "[A]\nx=1\n\n\n[B]\n;z=3\nz = 4 \n",
        "  [ Spaced ]  \r\n  key  =  value  \r\n",
        "[A]\r\n[B]x=1\r\n[C]\r\n]\r\n",
        QByteArray("\xFF\xFE[\0A\0]\0\r\0\n\0k\0=\0v\0", 18),
        "[A]\r\nk=\xC3\x28\r\n",
    };
    for (const QByteArray& bytes : files) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        writeBytes(path(), bytes);
        const IniFile first(path());
        // updateFile is called on a const object, so writing the file does not change what the
        // object holds.
        first.updateFile();
        const IniFile second(path());
        // The rewritten file must read the same as the original, and keep its encoding.
        EXPECT_EQ(contentsOf(second), contentsOf(first));
        EXPECT_EQ(second.encoding(), first.encoding());
        // And a second rewrite changes nothing at all.
        const QByteArray once = readBytes(path());
        // Rewriting output that is already normalized must produce the same bytes again.
        second.updateFile();
        EXPECT_EQ(readBytes(path()), once);
    }
}
