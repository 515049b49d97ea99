/*
 * Tests the functions that save and restore a window's placement and a grid's column widths in an
 * ini file, each in a section the caller names. Each test writes a starting file into a temporary
 * folder and calls a Read or Write function. It then checks the result through the return value
 * and, where other sections must survive, through IniFile.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "SettingsFiles.h"
#include "settings/IniFile.h"
#include "settings/WindowSettings.h"
#include "util/Errors.h"

// The WindowPlacement initializer order is Height, Left, Top, Width, Maximized, as the checks read
// it back; Maximized is stored as "1".
TEST(WindowSettingsTest, PlacementRoundTripKeepsOtherSections) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Presenzo.ini");
    writeIni(file, "[Defaults]\nLastLogin=Ann\n");
    WriteWindowPlacement(file, "Form1", {600, 10, 20, 800, true});
    const WindowPlacement read = ReadWindowPlacement(file, "Form1", {});
    EXPECT_EQ(read.Height, 600);
    EXPECT_EQ(read.Left, 10);
    EXPECT_EQ(read.Top, 20);
    EXPECT_EQ(read.Width, 800);
    EXPECT_TRUE(read.Maximized);
    IniFile ini(file);
    EXPECT_EQ(ini.readString("Defaults", "LastLogin", ""), "Ann");
    EXPECT_EQ(ini.readString("Form1", "Maximized", ""), "1");
}

// Each field falls back to the value passed in when its key is missing or does not parse, so with
// no file all of current comes back. [form1] is read for Form1, so section names match regardless
// of case. Left=-50 is accepted, while "wide" and "yes" are rejected and keep 400 and false.
TEST(WindowSettingsTest, MissingOrBadKeysKeepTheCurrentValues) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Presenzo.ini");
    const WindowPlacement current{300, 1, 2, 400, false};
    const WindowPlacement none = ReadWindowPlacement(file, "Form1", current);
    EXPECT_EQ(none.Height, 300);
    EXPECT_EQ(none.Width, 400);
    writeIni(file, "[form1]\nLeft=-50\nWidth=wide\nMaximized=yes\n");
    const WindowPlacement partial = ReadWindowPlacement(file, "Form1", current);
    EXPECT_EQ(partial.Height, 300);
    EXPECT_EQ(partial.Left, -50);
    EXPECT_EQ(partial.Top, 2);
    EXPECT_EQ(partial.Width, 400);
    EXPECT_FALSE(partial.Maximized);
}

// A key that is missing (In, Comments) or unparsable (slot0900=bad, matched regardless of case)
// keeps the passed width. Writing three keys leaves the section with only those three: Slot1700 is
// removed, and [Other] stays.
TEST(WindowSettingsTest, ColumnWidthsByKeyMissingOnesKeepTheirWidthAndGoneKeysLeave) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Presenzo.ini");
    writeIni(file, "[MainGrid]\nName=55\nslot0900=bad\nSlot1700=99\n[Other]\nKeep=1\n");
    const QStringList keys = {"Name", "In", "Slot0900", "Comments"};
    EXPECT_EQ(ReadColumnWidths(file, "MainGrid", keys, {10, 20, 30, 40}), (QList<int>{55, 20, 30, 40}));
    WriteColumnWidths(file, "MainGrid", keys.mid(0, 3), {11, 22, 33});
    EXPECT_EQ(ReadColumnWidths(file, "maingrid", keys, {0, 0, 0, 0}), (QList<int>{11, 22, 33, 0}));
    EXPECT_EQ(IniFile(file).keys("MainGrid").size(), 3);
    EXPECT_FALSE(IniFile(file).valueExists("MainGrid", "Slot1700"));
    EXPECT_EQ(IniFile(file).readString("Other", "Keep", ""), "1");
}

// Widths an older version saved by position are read by position only when they are exactly one
// per column and none of the keys by name is there yet.
TEST(WindowSettingsTest, ColumnWidthsSavedByPositionAreReadWhenTheyFitTheColumns) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Presenzo.ini");
    const QStringList keys = {"Name", "In", "Out"};
    // Col0, Col1 and so on are used only when there is exactly one per key: two or four keep the
    // defaults {1, 2, 3}. Once a key by name such as In=9 is present, the Col entries are ignored
    // and only that named key is read.
    const struct {
        const char* text;
        QList<int> widths;
    } cases[] = {
        {"[MainGrid]\nCol0=5\nCol1=6\nCol2=7\n", {5, 6, 7}},
        {"[MainGrid]\nCol0=5\nCol1=6\n", {1, 2, 3}},
        {"[MainGrid]\nCol0=5\nCol1=6\nCol2=7\nCol3=8\n", {1, 2, 3}},
        {"[MainGrid]\nCol0=5\nCol1=6\nIn=9\n", {1, 9, 3}},
    };
    for (const auto& c : cases) {
        writeIni(file, QString(c.text));
        EXPECT_EQ(ReadColumnWidths(file, "MainGrid", keys, {1, 2, 3}), c.widths) << c.text;
    }
}

// A path below a plain file cannot be created, so both writers throw FileError.
TEST(WindowSettingsTest, UnwritableFileThrows) {
    QTemporaryDir dir;
    writeBytes(dir.filePath("file"), "x");
    EXPECT_THROW(WriteWindowPlacement(dir.filePath("file/Presenzo.ini"), "Form1", {}), FileError);
    EXPECT_THROW(WriteColumnWidths(dir.filePath("file/Presenzo.ini"), "MainGrid", {"Name"}, {1}), FileError);
}
