#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "SettingsFiles.h"
#include "settings/IniFile.h"
#include "settings/WindowSettings.h"
#include "util/Errors.h"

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

TEST(WindowSettingsTest, ColumnWidthsByIndexMissingOnesKeepTheirWidth) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Presenzo.ini");
    writeIni(file, "[MainGrid]\nCol0=55\nCol2=bad\nCol7=99\n");
    EXPECT_EQ(ReadColumnWidths(file, "MainGrid", {10, 20, 30, 40}), (QList<int>{55, 20, 30, 40}));
    WriteColumnWidths(file, "MainGrid", {11, 22, 33});
    EXPECT_EQ(ReadColumnWidths(file, "maingrid", {0, 0, 0, 0}), (QList<int>{11, 22, 33, 0}));
    EXPECT_EQ(IniFile(file).readString("MainGrid", "Col7", ""), "99");
}

TEST(WindowSettingsTest, UnwritableFileThrows) {
    QTemporaryDir dir;
    writeBytes(dir.filePath("file"), "x");
    EXPECT_THROW(WriteWindowPlacement(dir.filePath("file/Presenzo.ini"), "Form1", {}), FileError);
    EXPECT_THROW(WriteColumnWidths(dir.filePath("file/Presenzo.ini"), "MainGrid", {1}), FileError);
}
