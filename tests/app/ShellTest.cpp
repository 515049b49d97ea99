/*
 * Tests the shell around the main window. Window placement and grid column widths are written to
 * and read back from ini files. The program defaults leave captions without a display name. The
 * main window starts and stops its timers, deletes its hours pages on exit and saves its placement
 * and columns. The style box, splash window and crash dialog are covered as well. Most tests build
 * a ScopedServices first, so the files they write land under its root. The main-window tests also
 * use scripted prompts, so they can check that no message box was raised.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "TestServices.h"
#include "app/CrashDialog.h"
#include "app/PresenzoApplication.h"
#include "app/WindowPlacement.h"
#include "app/fMain.h"
#include "app/fSplash.h"
#include "board/ui/BoardPage.h"
#include "board/ui/BoardView.h"
#include "settings/Config.h"
#include "settings/IniFile.h"
#include "util/Errors.h"
#include "widgets/GridColumnWidths.h"
#include "widgets/RibbonStyles.h"

namespace {
QString userIniOf(const ScopedServices& services) {
    // The main window reads and writes its settings in this per-user ini file under the test root.
    return QDir(services.root()).filePath("home/Documents/Quorvane/Presenzo.ini");
}

void touch(const QString& fileName) {
    QFile file(fileName);
    // A file opened for writing and closed again is left empty; a failed open ends only this
    // helper, not the test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}
}  // namespace

TEST(WindowPlacementTest, MaximizedWinsOverTheSavedBounds) {
    ScopedServices services;
    const QString ini = QDir(services.root()).filePath("placement.ini");
    writeIni(ini, {{"Form1", "Left", "10"},
                   {"Form1", "Top", "20"},
                   {"Form1", "Width", "300"},
                   {"Form1", "Height", "200"},
                   {"Form1", "Maximized", "1"}});
    QWidget window;
    window.setObjectName("Form1");
    window.resize(640, 480);
    // The Maximized flag wins: the saved 300×200 size is ignored, and the window keeps its 640×480
    // size while it is maximized.
    RestoreWindowPlacement(&window, ini);
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window.size(), QSize(640, 480));
}

TEST(WindowPlacementTest, BoundsOnAScreenAreUsedAndOffScreenWindowsAreCentred) {
    ScopedServices services;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Case {
        int left, top;
        QPoint expected;
    };
    const QList<Case> cases = {
        {30, 40, QPoint(30, 40)},
        {screen.right() + 500, 40,
         QPoint(screen.x() + (screen.width() - 301) / 2, screen.y() + (screen.height() - 201) / 2)},
        {-5000, -5000, QPoint(screen.x() + (screen.width() - 301) / 2, screen.y() + (screen.height() - 201) / 2)},
    };
    for (const Case& c : cases) {
        const QString ini = QDir(services.root()).filePath("placement.ini");
        writeIni(ini, {{"Form1", "Left", QString::number(c.left)},
                       {"Form1", "Top", QString::number(c.top)},
                       {"Form1", "Width", "301"},
                       {"Form1", "Height", "201"},
                       {"Form1", "Maximized", "0"}});
        QWidget window;
        window.setObjectName("Form1");
        RestoreWindowPlacement(&window, ini);
        EXPECT_EQ(window.size(), QSize(301, 201)) << c.left;
        EXPECT_EQ(window.pos(), c.expected) << c.left;
        EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
    }
}

TEST(WindowPlacementTest, SaveThenRestoreGivesTheSameBounds) {
    ScopedServices services;
    const QString ini = QDir(services.root()).filePath("placement.ini");
    QWidget first;
    first.setObjectName("Form1");
    first.resize(420, 310);
    first.move(15, 25);
    SaveWindowPlacement(&first, ini);
    IniFile saved(ini);
    // The "?" default tells a missing key apart from a saved "0".
    EXPECT_EQ(saved.readString("Form1", "Maximized", "?"), "0");

    QWidget second;
    second.setObjectName("Form1");
    RestoreWindowPlacement(&second, ini);
    EXPECT_EQ(second.size(), QSize(420, 310));
    EXPECT_EQ(second.pos(), QPoint(15, 25));
}

TEST(GridColumnWidthsTest, WidthsGoByColumnKeyMissingKeysKeepTheirWidthAndSavingDropsOtherKeys) {
    ScopedServices services;
    const QString ini = QDir(services.root()).filePath("grid.ini");
    QStandardItemModel model(2, 4);
    QTableView view;
    view.setModel(&model);
    for (int c = 0; c < 4; ++c) view.horizontalHeader()->resizeSection(c, 50 + c);
    writeIni(ini, {{"MainGrid", "Name", "133"}, {"MainGrid", "Slot0900", "77"}, {"MainGrid", "Slot1700", "66"}});
    const QStringList keys = {"Name", "Slot0830", "Slot0900", "Comments"};

    // Sections start at 50 to 53 wide. Name and Slot0900 take 133 and 77 from the file. Slot0830
    // and Comments have no key and keep 51 and 53. Slot1700 matches no column and is ignored.
    LoadGridColumnWidths(view.horizontalHeader(), keys, ini, "MainGrid");
    EXPECT_EQ(view.horizontalHeader()->sectionSize(0), 133);
    EXPECT_EQ(view.horizontalHeader()->sectionSize(1), 51);
    EXPECT_EQ(view.horizontalHeader()->sectionSize(2), 77);
    EXPECT_EQ(view.horizontalHeader()->sectionSize(3), 53);

    view.horizontalHeader()->resizeSection(3, 99);
    // Saving writes exactly the given keys, so Slot1700 disappears from the section.
    SaveGridColumnWidths(view.horizontalHeader(), keys, ini, "MainGrid");
    IniFile saved(ini);
    QStringList savedKeys = saved.keys("MainGrid");
    savedKeys.sort();
    QStringList sortedKeys = keys;
    sortedKeys.sort();
    EXPECT_EQ(savedKeys, sortedKeys);
    const QList<int> expected = {133, 51, 77, 99};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(saved.readInteger("MainGrid", keys[c], 0), expected[c]);
}

// Qt adds an application display name to every caption it hands the window system ("Warning —
// Presenzo"). The program's defaults set none: the display name follows the application's name,
// which Qt never appends, so captions appear exactly as written.
TEST(ProgramDefaultsTest, NoDisplayNameIsAddedToCaptions) {
    // applyProgramDefaults changes application-wide state shared by every test in this process, so
    // the old values are saved here and put back at the end.
    const QString name = QCoreApplication::applicationName();
    const QString organisation = QCoreApplication::organizationName();
    const QFont font = QApplication::font();
    const QVariant helpFile = qApp->property("helpFile");
    PresenzoApplication::applyProgramDefaults();
    EXPECT_EQ(QCoreApplication::applicationName(), "Quorvane Presenzo");
    QCoreApplication::setApplicationName("caption probe");
    // Qt falls back to the application name when no display name is set, so a display name that
    // follows a new application name proves none was set.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "caption probe");
    QCoreApplication::setApplicationName(name);
    QCoreApplication::setOrganizationName(organisation);
    QApplication::setFont(font);
    qApp->setProperty("helpFile", helpFile);
}

TEST(MainWindowTest, CreationSetsUpTheTimersAndTheCloseHandlerStopsThem) {
    ScopedServices services;
    ScopedPrompts prompts;
    TForm1 form;
    // Timer1 is off at creation, and the memory trim timer runs every 60000 ms.
    EXPECT_FALSE(form.Timer1->isActive());
    // The schedule page waits for a board read from the database and for AutoExport.
    EXPECT_FALSE(form.tmrSaveHTMLSchedule->isActive());
    EXPECT_TRUE(form.TrimMemoryTimer->isActive());
    EXPECT_EQ(form.TrimMemoryTimer->interval(), 60000);
    EXPECT_FALSE(form.bChanged);
    EXPECT_FALSE(form.page().LoadingGrid);

    form.show();
    EXPECT_EQ(form.windowTitle(), "Presenzo");
    // Closing stops every timer, including the one that was running.
    form.close();
    EXPECT_FALSE(form.tmrSaveHTMLSchedule->isActive());
    EXPECT_FALSE(form.TrimMemoryTimer->isActive());
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_EQ(prompts->messageCount(), 0);
}

TEST(MainWindowTest, ExitDeletesTheHoursPagesAndSavesPlacementAndColumns) {
    ScopedServices services;
    ScopedPrompts prompts;
    QDir temp(services.system().temp);
    const QStringList deleted = {"_TC1.html", "_TCABC.html", "_TC.html"};
    const QStringList kept = {"_TC1.htm", "TC1.html", "x_TC1.html", "_TC1.html.bak"};
    for (const QString& name : deleted + kept) touch(temp.filePath(name));
    {
        // Destroying the form at the end of this scope runs its exit steps: it deletes the hours
        // pages and saves placement and grid columns to the user's ini file.
        TForm1 form;
        form.resize(500, 400);
        form.move(12, 34);
    }
    for (const QString& name : deleted) EXPECT_FALSE(temp.exists(name)) << name.toStdString();
    // Only names starting with "_TC" and ending in ".html" are deleted; the kept names differ in
    // the extension, the prefix or a trailing suffix.
    for (const QString& name : kept) EXPECT_TRUE(temp.exists(name)) << name.toStdString();

    IniFile user(userIniOf(services));
    EXPECT_EQ(user.readInteger("Form1", "Width", 0), 500);
    EXPECT_EQ(user.readInteger("Form1", "Left", 0), 12);
    EXPECT_TRUE(user.sectionExists("MainGrid"));
    EXPECT_EQ(prompts->messageCount(), 0);
}

TEST(MainWindowTest, RestoresSavedColumnWidthsOnlyWhenTheSectionExists) {
    ScopedServices services;
    ScopedPrompts prompts;
    int builtIn = 0;
    {
        TForm1 form;
        ASSERT_NE(form.grdBoard->model(), nullptr);
        ASSERT_GT(form.grdBoard->horizontalHeader()->count(), 0);
        builtIn = form.grdBoard->horizontalHeader()->sectionSize(0);
        // Destroying this form saves the widened column, so the next form finds a saved section to
        // restore.
        form.grdBoard->horizontalHeader()->resizeSection(0, builtIn + 40);
    }
    TForm1 again;
    EXPECT_EQ(again.grdBoard->horizontalHeader()->sectionSize(0), builtIn + 40);
}

TEST(MainWindowTest, StyleBoxSelectsTheSavedStyleAndStoresTheChoice) {
    ScopedServices services;
    ScopedPrompts prompts;
    writeIni(userIniOf(services), {{"Options", "ComponentStyle", "Office 2007 Obsidian"}});
    {
        TForm1 form;
        EXPECT_EQ(form.cboStyle->currentText(), "Office 2007 Obsidian");
        EXPECT_EQ(form.palette(), RibbonStyles::paletteFor("Office 2007 Obsidian"));
        // The caption over the slots stays readable on the dark window.
        EXPECT_EQ(form.lblWillReturnAt->textColour(), RibbonStyles::lookFor("Office 2007 Obsidian").text);
        form.cboStyle->setCurrentIndex(form.cboStyle->findText("Office XP"));
        // Choosing a style updates the configuration and writes the ini file at once, while the
        // form is still open.
        EXPECT_EQ(form.Config().ComponentStyle, "Office XP");
        EXPECT_EQ(IniFile(userIniOf(services)).readString("Options", "ComponentStyle", ""), "Office XP");
    }
    writeIni(userIniOf(services), {{"Options", "ComponentStyle", "Neon Pink"}});
    TForm1 unknown;
    EXPECT_EQ(unknown.cboStyle->currentIndex(), -1);
    // An unknown saved style selects no entry, and the window gets the "Office 2003 Blue" palette.
    EXPECT_EQ(unknown.palette(), RibbonStyles::paletteFor("Office 2003 Blue"));
}

TEST(SplashTest, IsAWhiteBorderless404By212Window) {
    TfrmSplash splash;
    EXPECT_EQ(splash.size(), QSize(404, 212));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_NE(splash.findChild<QWidget*>("lblProduct"), nullptr);
}

TEST(CrashDialogTest, ShowsTheErrorAndCopiesIt) {
    CrashDialog dialog("Access violation at address 0");
    EXPECT_EQ(dialog.errorText(), "Access violation at address 0");
    // The clipboard is cleared first, so leftover text from elsewhere cannot make the check pass.
    QApplication::clipboard()->clear();
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnCopy"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "Access violation at address 0");
}

TEST(CrashDialogTest, DescribesEveryKindOfError) {
    // A database error and a standard exception give their own message; any other thrown value
    // gives the generic text.
    EXPECT_EQ(DescribeError(std::make_exception_ptr(DatabaseError("no such table: x"))), "no such table: x");
    EXPECT_EQ(DescribeError(std::make_exception_ptr(std::runtime_error("boom"))), "boom");
    EXPECT_EQ(DescribeError(std::make_exception_ptr(42)), "An unknown error occurred.");
}
