/*
 * Checks the ribbon's named looks: the fixed list and order of look names, and that each name maps
 * to its own colours and style sheet, with unknown names falling back to the first look. It also
 * checks that text colours keep a minimum contrast against the backgrounds they sit on. Applying a
 * look to a window must paint the ribbon, keep its height and leave child dialogs in system
 * colours. The luminance and contrast helpers turn colour pairs into a ratio that the tests
 * compare against thresholds.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <cmath>

#include "widgets/Icons.h"
#include "widgets/Ribbon.h"
#include "widgets/RibbonGroup.h"
#include "widgets/RibbonStyles.h"
#include "widgets/RibbonTab.h"

namespace {

// Must equal RibbonStyles::names() element for element, so adding or reordering a look means
// changing this list in the same order.
const QStringList kNames = {"Office 2003 Blue", "Office 2003 Classic",  "Office 2003 Olive",  "Office 2003 Silver",
                            "Office 2007 Luna", "Office 2007 Obsidian", "Office 2007 Silver", "Office 2010 Black",
                            "Office 2010 Blue", "Office 2010 Silver",   "Office XP",          "WindowsXP"};

double luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Ratio of the lighter luminance plus 0.05 to the darker plus 0.05, so argument order does not
// matter and the result runs from 1 to 21; black on white gives 1.05 / 0.05 = 21.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(RibbonStyles, NamesComeInTheStyleBoxOrder) {
    EXPECT_EQ(RibbonStyles::names(), kNames);
    for (const QString& name : kNames) EXPECT_TRUE(RibbonStyles::isKnown(name)) << name.toStdString();
    // isKnown matches exactly, so wrong case, a trailing space, a missing space and the empty
    // string are all rejected.
    for (const char* name : {"", "office 2003 blue", "Office 2003 Blue ", "Windows XP", "Office 2013"})
        EXPECT_FALSE(RibbonStyles::isKnown(name)) << name;
}

TEST(RibbonStyles, EveryNameHasALookOfItsOwn) {
    // Each unordered pair is compared once because j starts after i, so twelve names give 66
    // pairs.
    for (int i = 0; i < kNames.size(); ++i) {
        const RibbonLook look = RibbonStyles::lookFor(kNames[i]);
        EXPECT_EQ(look.name, kNames[i]);
        for (int j = i + 1; j < kNames.size(); ++j) {
            const RibbonLook other = RibbonStyles::lookFor(kNames[j]);
            SCOPED_TRACE((kNames[i] + " / " + kNames[j]).toStdString());
            // Distinct where the eye sees it first: the ribbon page itself.
            EXPECT_TRUE(look.ribbonTop != other.ribbonTop || look.ribbonBottom != other.ribbonBottom ||
                        look.tabStrip != other.tabStrip);
            // The sheets must differ too, so two looks cannot share page colours and still render
            // the same.
            EXPECT_NE(RibbonStyles::styleSheetFor(kNames[i]), RibbonStyles::styleSheetFor(kNames[j]));
        }
    }
}

TEST(RibbonStyles, UnknownOrEmptyNamesGetTheOffice2003BlueLook) {
    const RibbonLook blue = RibbonStyles::lookFor("Office 2003 Blue");
    // Unknown names, the empty name and a known name in the wrong case all get the first look's
    // colours and sheet.
    for (const char* name : {"", "Nonsense", "office 2010 black"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(RibbonStyles::lookFor(name), blue);
        EXPECT_EQ(RibbonStyles::styleSheetFor(name), RibbonStyles::styleSheetFor("Office 2003 Blue"));
    }
    // Guards against a lookFor that returns the fallback for every name, which would still pass
    // the loop above.
    EXPECT_NE(RibbonStyles::lookFor("Office 2010 Black"), blue);
}

TEST(RibbonStyles, TextStaysReadableOnEveryBackgroundItIsDrawnOn) {
    for (const QString& name : kNames) {
        SCOPED_TRACE(name.toStdString());
        const RibbonLook l = RibbonStyles::lookFor(name);
        // Body text must reach 4.5:1 on every surface it is drawn over, hover and pressed buttons
        // included.
        for (const QColor& back : {l.ribbonTop, l.ribbonBottom, l.tabActive, l.tabStrip, l.hover, l.pressed})
            EXPECT_GE(contrast(l.text, back), 4.5) << back.name().toStdString();
        // Group captions get the lower 3:1 bar, while grid text on the grid base needs 7:1.
        EXPECT_GE(contrast(l.groupCaption, l.ribbonBottom), 3.0);
        EXPECT_GE(contrast(l.gridHeaderText, l.gridHeader), 4.5);
        EXPECT_GE(contrast(l.gridText, l.gridBase), 7.0);
        EXPECT_GE(contrast(l.text, l.windowBackground), 4.5);
        // The dark flag must be true exactly when the page's bottom colour has a luminance under
        // 0.2.
        EXPECT_EQ(l.dark, luminance(l.ribbonBottom) < 0.2);
    }
    // Makes sure at least these two looks take the dark branch checked above.
    EXPECT_TRUE(RibbonStyles::lookFor("Office 2007 Obsidian").dark);
    EXPECT_TRUE(RibbonStyles::lookFor("Office 2010 Black").dark);
}

// The sheet must reach the ribbon's own widget classes: a page painted with the look's gradient.
TEST(RibbonStyles, AppliedSheetPaintsTheRibbonPageAndButtons) {
    for (const QString& name : {QString("Office 2003 Blue"), QString("Office 2007 Obsidian"), QString("WindowsXP")}) {
        SCOPED_TRACE(name.toStdString());
        QMainWindow window;
        auto* ribbon = new Ribbon;
        RibbonTab* tab = ribbon->addTab("tabHome", "Home");
        QToolButton* refresh =
            tab->addGroup("grpBoard", "Board")->addButton("btnRefresh", "&Refresh", "Reload", presenzoIcon("refresh"));
        // A checked button is drawn down, which the pressed-colour sample below relies on.
        refresh->setCheckable(true);
        refresh->setChecked(true);
        window.setMenuWidget(ribbon);
        window.resize(600, 300);
        RibbonStyles::applyStyle(&window, name);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        const RibbonLook look = RibbonStyles::lookFor(name);
        const QImage page = tab->grab().toImage();
        // Sampled 10 px from the right edge at half height, where the page background shows; it
        // must lie within 0.08 of the mean of the two end luminances.
        const QColor middle = page.pixelColor(page.width() - 10, page.height() / 2);
        const double expected = (luminance(look.ribbonTop) + luminance(look.ribbonBottom)) / 2;
        EXPECT_NEAR(luminance(middle), expected, 0.08) << middle.name().toStdString();

        const QImage strip = ribbon->grab().toImage();
        // Two pixels down near the ribbon's right edge, past the tab titles, the strip colour must
        // match exactly.
        EXPECT_EQ(strip.pixelColor(strip.width() - 5, 2), look.tabStrip);
        EXPECT_EQ(window.palette().color(QPalette::Window), look.windowBackground);
        EXPECT_EQ(refresh->palette().color(QPalette::ButtonText), look.text);

        // A button that is down glows in the look's pressed colour (below the gloss line).
        const QColor glow = refresh->grab().toImage().pixelColor(3, refresh->height() * 2 / 3);
        // The summed absolute channel difference must stay under 40; a glow of (200,100,50)
        // against a pressed (210,110,55) differs by 25 and passes.
        EXPECT_LT(std::abs(glow.red() - look.pressed.red()) + std::abs(glow.green() - look.pressed.green()) +
                      std::abs(glow.blue() - look.pressed.blue()),
                  40)
            << glow.name().toStdString() << " vs " << look.pressed.name().toStdString();
    }
}

// Changing the look must not move the board: the ribbon keeps its height in every look.
TEST(RibbonStyles, RibbonKeepsItsHeightInEveryLook) {
    QMainWindow window;
    auto* ribbon = new Ribbon;
    RibbonGroup* group = ribbon->addTab("tabHome", "Home")->addGroup("grpBoard", "Board");
    group->addButton("btnRefresh", "&Refresh", "Reload", presenzoIcon("refresh"));
    // A labelled combo box is included because a sheet that resizes it could also change the
    // ribbon's height.
    auto* box = new QComboBox;
    box->setObjectName("cboStyle");
    group->addLabeledWidget("Style:", box);
    window.setMenuWidget(ribbon);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QSet<int> heights;
    for (const QString& name : kNames) {
        RibbonStyles::applyStyle(&window, name);
        // Lets the relayout caused by the new sheet run before the height is read.
        QCoreApplication::processEvents();
        heights << ribbon->height();
    }
    // All looks give the same height only if the set holds a single value.
    EXPECT_EQ(heights.size(), 1) << heights.values().size();
}

TEST(RibbonStyles, WindowTakesTheLookWhileItsDialogsKeepTheSystemColours) {
    // The system colours are read before any look is applied, so they form the baseline the dialog
    // is compared against.
    const QColor systemWindow = QApplication::palette().color(QPalette::Window);
    const QColor systemText = QApplication::palette().color(QPalette::WindowText);
    QMainWindow window;
    auto* central = new QWidget;
    auto* caption = new QLabel("Will return at", central);
    caption->setProperty(RibbonStyles::WindowTextProperty, true);
    window.setCentralWidget(central);
    // Although it is parented to the styled window, the dialog must still show system colours.
    QDialog dialog(&window);
    auto* dialogLabel = new QLabel("In a dialog", &dialog);

    for (const QString& name : {QString("Office 2007 Obsidian"), QString("Office 2003 Olive")}) {
        SCOPED_TRACE(name.toStdString());
        const RibbonLook look = RibbonStyles::lookFor(name);
        RibbonStyles::applyStyle(&window, name);
        window.show();
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

        EXPECT_EQ(caption->palette().color(QPalette::WindowText), look.text);
        EXPECT_EQ(window.grab().toImage().pixelColor(window.width() - 3, window.height() - 3), look.windowBackground);
        EXPECT_EQ(dialog.grab().toImage().pixelColor(dialog.width() - 3, dialog.height() - 3), systemWindow);
        EXPECT_EQ(dialogLabel->palette().color(QPalette::WindowText), systemText);
    }
}

}  // namespace
