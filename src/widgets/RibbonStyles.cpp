/*
 * Holds a fixed table of named colour looks and turns one of them into a RibbonLook, a Qt style
 * sheet and a QPalette. toLook copies a table row into RibbonLook colours. A set of small helpers
 * writes colours, gradients and the glossy button fill as style-sheet text. ribbonSheet styles the
 * Ribbon, RibbonTab and RibbonGroup widgets; windowSheet styles the main window, headers, tables,
 * status bar and menus. The public functions look a name up and fall back to DefaultStyle when it
 * is not found. applyStyle puts property, palette and sheet on one window.
 */
#include "widgets/RibbonStyles.h"

#include <QPalette>
#include <QWidget>
#include <array>

namespace {

// Each row holds the colour strings in the same order as the RibbonLook colour fields. An empty
// accent string means the look has no accent. The three flags are copied into RibbonLook as they
// are.
struct LookDef {
    const char* name;
    const char *tabStrip, *ribbonTop, *ribbonBottom, *tabActive, *frame, *text, *groupCaption, *hover, *pressed,
        *windowBackground, *gridHeader, *gridHeaderText, *gridLine, *accent;
    bool flat;
    bool captionBand;
    bool dark;
};

// Listed in the order the style box shows them.
constexpr std::array<LookDef, 12> kLooks{{
    {"Office 2003 Blue", "#A9C6F1", "#EAF2FE", "#BDD5F7", "#F5F9FF", "#6F9BD8", "#0B2B64", "#1F4E9A", "#FFE39A",
     "#FDB35E", "#D3E2F8", "#C8DBF7", "#0B2B64", "#9DBBE6", "", false, false, false},
    {"Office 2003 Classic", "#D4D0C8", "#FBFAF8", "#E2DFD8", "#FFFFFF", "#A7A398", "#000000", "#4A4A4A", "#C6D5EF",
     "#93B0DE", "#D4D0C8", "#E6E3DC", "#000000", "#B8B4AA", "", true, false, false},
    {"Office 2003 Olive", "#C6D29B", "#F7F9E6", "#CDD8A6", "#FBFCF1", "#8A9B59", "#2F3A12", "#4F6128", "#FFE39A",
     "#FDB35E", "#DDE4C3", "#DCE4BC", "#2F3A12", "#AFBF85", "", false, false, false},
    {"Office 2003 Silver", "#C4C4D5", "#FAFAFC", "#CDCDDC", "#FFFFFF", "#8E8EA8", "#26263A", "#50506A", "#FFE39A",
     "#FDB35E", "#DEDEE8", "#E2E2EC", "#26263A", "#B0B0C6", "", false, false, false},
    {"Office 2007 Luna", "#BFDBFF", "#E7F0FB", "#C7DCF4", "#F3F8FE", "#8DB2E3", "#15428B", "#3E6AAA", "#FFE08A",
     "#FBB85C", "#C9DEF7", "#DFEAF7", "#15428B", "#A3C3EA", "", false, true, false},
    {"Office 2007 Obsidian", "#1C1D20", "#53575F", "#2E3137", "#646973", "#0E0F11", "#F2F2F2", "#BFC6D1", "#7A5F27",
     "#8F5A10", "#26282C", "#3C4048", "#F2F2F2", "#5D626C", "", false, true, true},
    {"Office 2007 Silver", "#D9DCE2", "#F6F7F9", "#D6DAE1", "#FFFFFF", "#A4ABB7", "#3A3F47", "#5A6170", "#FFE08A",
     "#FBB85C", "#D0D4DC", "#EBEDF1", "#3A3F47", "#BCC2CC", "", false, true, false},
    {"Office 2010 Black", "#2B2B2B", "#6B6B6B", "#4A4A4A", "#707070", "#1A1A1A", "#FFFFFF", "#DADADA", "#6E5A2C",
     "#8C6418", "#3A3A3A", "#555555", "#FFFFFF", "#777777", "", false, false, true},
    {"Office 2010 Blue", "#CFDDEE", "#F4F8FC", "#DCE7F5", "#FFFFFF", "#A7BAD3", "#1E395B", "#5C7596", "#FDE8A0",
     "#F9C95F", "#DCE6F4", "#E9F0F9", "#1E395B", "#B6C8DF", "#2B579A", false, false, false},
    {"Office 2010 Silver", "#E4E7EB", "#FFFFFF", "#EEF0F3", "#FFFFFF", "#B9BEC6", "#3C3C3C", "#6A6F77", "#FDEFB9",
     "#F8D27C", "#E9ECF0", "#F3F4F6", "#3C3C3C", "#C9CDD3", "#6A7A8C", false, false, false},
    {"Office XP", "#DBD8D1", "#F9F8F7", "#EAE8E4", "#FFFFFF", "#A6A29A", "#000000", "#5F5F5F", "#C1C7DA", "#98A3C4",
     "#E4E2DD", "#EEEDEA", "#000000", "#C2BFB8", "", true, false, false},
    {"WindowsXP", "#ECE9D8", "#FEFEFB", "#E3DFCB", "#FFFFFF", "#919B9C", "#000000", "#21449B", "#FDE7A8", "#F3BE5B",
     "#ECE9D8", "#EBEADB", "#000000", "#C7C5B2", "#FFC83C", false, false, false},
}};

// The name is matched exactly, case included, and the first matching row in table order is
// returned; with no match the result is nullptr.
const LookDef* findLook(const QString& name) {
    for (const LookDef& look : kLooks)
        if (name == QLatin1String(look.name)) return &look;
    return nullptr;
}

// gridBase and gridText are not in the table; they are set to the same values for every look.
RibbonLook toLook(const LookDef& def) {
    RibbonLook look;
    look.name = QString::fromLatin1(def.name);
    look.tabStrip = QColor(def.tabStrip);
    look.ribbonTop = QColor(def.ribbonTop);
    look.ribbonBottom = QColor(def.ribbonBottom);
    look.tabActive = QColor(def.tabActive);
    look.frame = QColor(def.frame);
    look.text = QColor(def.text);
    look.groupCaption = QColor(def.groupCaption);
    look.hover = QColor(def.hover);
    look.pressed = QColor(def.pressed);
    look.windowBackground = QColor(def.windowBackground);
    look.gridHeader = QColor(def.gridHeader);
    look.gridHeaderText = QColor(def.gridHeaderText);
    look.gridLine = QColor(def.gridLine);
    // The board's data cells stay light in every look: the finder's yellow row must stay readable.
    look.gridBase = QColor(Qt::white);
    look.gridText = QColor(Qt::black);
    // An empty accent string leaves accent as an invalid QColor, and ribbonSheet tests that to
    // leave out the accent edge.
    if (*def.accent) look.accent = QColor(def.accent);
    look.flat = def.flat;
    look.captionBand = def.captionBand;
    look.dark = def.dark;
    return look;
}

// An opaque colour is written as "#rrggbb". Anything with transparency is written as rgba with an
// alpha from 0 to 255: withAlpha(c, 110) gives "rgba(r,g,b,110)".
QString css(const QColor& c) {
    if (c.alpha() == 255) return c.name();
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// The colour is taken by value, so the look's own colour is never changed.
QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

// The gradient runs from the widget's top edge (y1:0) to its bottom edge (y2:1).
QString verticalGradient(const QColor& top, const QColor& bottom) {
    return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)").arg(css(top), css(bottom));
}

// The glossy two-band fill of the Office buttons; the flat looks use one colour.
QString glow(const RibbonLook& look, const QColor& base) {
    if (look.flat) return css(base);
    // The stops at 0.45 and 0.46 make an almost hard edge. The top part fades from 118% to 106% of
    // the base brightness, then the lower part starts at the base colour and rises to 112%.
    return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:0.45 %2, stop:0.46 %3, stop:1 %4)")
        .arg(css(base.lighter(118)), css(base.lighter(106)), css(base), css(base.lighter(112)));
}

QColor glowBorder(const RibbonLook& look, const QColor& base) {
    // A flat look gets a clearly darker border at 175%. In a dark look the border is lightened
    // instead, so it still stands out from a dark fill.
    if (look.flat) return base.darker(175);
    return look.dark ? base.lighter(150) : base.darker(125);
}

QString ribbonSheet(const RibbonLook& l) {
    // The flat looks get square corners; the other looks get corners with a 3px radius.
    const QString radius = l.flat ? "0px" : "3px";
    QString sheet;
    // The ribbon's own background shows only behind the tab titles, because the page below paints
    // its own gradient.
    sheet += QStringLiteral("Ribbon { background: %1; }\n").arg(css(l.tabStrip));
    sheet += QStringLiteral(
                 "Ribbon QTabBar::tab { color: %1; background: transparent; border: 1px solid transparent;"
                 " border-bottom: none; border-top-left-radius: %2; border-top-right-radius: %2;"
                 " padding: 4px 16px 4px 16px; margin: 3px 1px 0px 1px; }\n")
                 .arg(css(l.text), radius);
    // The first tab is moved in 6px from the ribbon's left edge.
    sheet += QStringLiteral("Ribbon QTabBar::tab:first { margin-left: 6px; }\n");
    // A tab under the pointer that is not selected gets a translucent version of the selected-tab
    // fill, so the strip behind it shows through.
    sheet += QStringLiteral("Ribbon QTabBar::tab:hover:!selected { background: %1; border-color: %2; }\n")
                 .arg(css(withAlpha(l.tabActive, 110)), css(withAlpha(l.frame, 140)));
    // The border goes from 1px to 2px while the top padding goes from 4px to 3px. Both ways total
    // 5px, so the title text sits at the same height with or without an accent.
    const QString topEdge =
        l.accent.isValid() ? QStringLiteral(" border-top: 2px solid %1; padding-top: 3px;").arg(css(l.accent)) : "";
    sheet += QStringLiteral("Ribbon QTabBar::tab:selected { background: %1; border-color: %2;%3 }\n")
                 .arg(verticalGradient(l.tabActive, l.ribbonTop), css(l.frame), topEdge);
    // The selected tab's gradient ends at ribbonTop, where the page gradient begins, so the tab
    // and its page join without a seam.
    sheet += QStringLiteral("RibbonTab { background: %1; border-top: 1px solid %2; border-bottom: 1px solid %3; }\n")
                 .arg(verticalGradient(l.ribbonTop, l.ribbonBottom), css(l.frame), css(l.frame.darker(110)));
    sheet += QStringLiteral("RibbonGroup { background: transparent; }\n");
    // The band only appears in looks with captionBand set, and it is drawn more strongly in dark
    // looks (alpha 90 against 45).
    sheet +=
        QStringLiteral(
            "QLabel#ribbonGroupCaption { color: %1; background: %2; border-radius: %3; padding: 0px 6px; }\n")
            .arg(css(l.groupCaption),
                 l.captionBand ? css(withAlpha(l.frame, l.dark ? 90 : 45)) : QStringLiteral("transparent"), radius);
    // The object name "ribbonSeparator" is the one RibbonTab gives its dividing lines. They fade
    // from fully transparent at the top to the frame colour at the bottom.
    sheet += QStringLiteral("QFrame#ribbonSeparator { background: %1; border: none; }\n")
                 .arg(verticalGradient(withAlpha(l.frame, 0), l.frame));
    sheet += QStringLiteral("Ribbon QLabel { color: %1; }\n").arg(css(l.text));
    sheet += QStringLiteral(
                 "Ribbon QToolButton { color: %1; background: transparent; border: 1px solid transparent;"
                 " border-radius: %2; padding: 3px 5px 2px 5px; }\n")
                 .arg(css(l.text), radius);
    sheet += QStringLiteral("Ribbon QToolButton:hover { background: %1; border-color: %2; }\n")
                 .arg(glow(l, l.hover), css(glowBorder(l, l.hover)));
    // A pressed button and a checked button share one fill, so the buttons that makeExclusive
    // holds down look pressed.
    sheet +=
        QStringLiteral("Ribbon QToolButton:pressed, Ribbon QToolButton:checked { background: %1; border-color: %2; }\n")
            .arg(glow(l, l.pressed), css(glowBorder(l, l.pressed)));
    // This selector is more specific than ":hover" alone, so a checked button under the pointer
    // keeps a pressed fill, only a little lighter.
    sheet += QStringLiteral("Ribbon QToolButton:checked:hover { background: %1; }\n")
                 .arg(glow(l, l.dark ? l.pressed.lighter(112) : l.pressed.lighter(106)));
    // Disabled captions use the text colour at alpha 110 and do not have a colour of their own.
    sheet += QStringLiteral("Ribbon QToolButton:disabled { color: %1; }\n").arg(css(withAlpha(l.text, 110)));
    sheet += QStringLiteral(
        "Ribbon QToolButton::menu-indicator { subcontrol-origin: padding;"
        " subcontrol-position: bottom right; }\n");
    // Combo boxes stay black on white in every look. In dark looks the frame colour is lightened
    // three times so that the border still shows.
    sheet += QStringLiteral(
                 "Ribbon QComboBox { color: #000000; background: #FFFFFF; border: 1px solid %1;"
                 " border-radius: %2; padding: 2px 4px 2px 5px; min-height: 18px; }\n")
                 .arg(css(l.dark ? l.frame.lighter(300) : l.frame), l.flat ? "0px" : "2px");
    sheet += QStringLiteral("Ribbon QComboBox:hover, Ribbon QComboBox:focus { border-color: %1; }\n")
                 .arg(css(glowBorder(l, l.hover)));
    sheet += QStringLiteral("Ribbon QComboBox::drop-down { border: none; width: 16px; }\n");
    // The arrow uses the "drop-down" picture from the program's icon resources.
    sheet += QStringLiteral(
        "Ribbon QComboBox::down-arrow { image: url(:/icons/drop-down.svg); width: 10px; height: 10px; }\n");
    // Dark looks use one fixed light selection colour, so the black item text stays readable on
    // it.
    sheet += QStringLiteral(
                 "Ribbon QComboBox QAbstractItemView { color: #000000; background: #FFFFFF;"
                 " selection-background-color: %1; selection-color: #000000; }\n")
                 .arg(css(l.dark ? QColor("#FFE08A") : l.hover));
    return sheet;
}

QString windowSheet(const RibbonLook& l) {
    QString sheet;
    // Only the window given the look, not the dialogs and other windows it owns: they keep the
    // system colours, which their own labels and boxes are drawn for.
    sheet += QStringLiteral("*[%1=\"true\"] { background: %2; }\n")
                 .arg(RibbonStyles::StyledWindowProperty, css(l.windowBackground));
    sheet += QStringLiteral("*[%1=\"true\"] { color: %2; }\n").arg(RibbonStyles::WindowTextProperty, css(l.text));
    // Flat looks fill header sections with one colour; the other looks use a gradient that starts
    // 6% lighter at the top.
    sheet += QStringLiteral(
                 "QHeaderView::section { background: %1; color: %2; border: none;"
                 " border-right: 1px solid %3; border-bottom: 1px solid %3; padding: 0px 3px; }\n")
                 .arg(l.flat ? css(l.gridHeader) : verticalGradient(l.gridHeader.lighter(106), l.gridHeader),
                      css(l.gridHeaderText), css(l.gridLine));
    sheet += QStringLiteral("QHeaderView { background: %1; }\n").arg(css(l.gridHeader));
    // The table's cells use gridBase and gridText, which toLook sets to the same values in every
    // look.
    sheet += QStringLiteral("QTableView { gridline-color: %1; background: %2; color: %3; }\n")
                 .arg(css(l.gridLine), css(l.gridBase), css(l.gridText));
    sheet += QStringLiteral("QStatusBar { background: %1; color: %2; }\n")
                 .arg(verticalGradient(l.tabStrip.lighter(104), l.tabStrip), css(l.text));
    sheet += QStringLiteral("QStatusBar QLabel { color: %1; }\n").arg(css(l.text));
    // Only dark looks give menus a background from the ribbon. Every other look uses white,
    // against which its text colour is drawn.
    const QColor menuBack = l.dark ? l.ribbonBottom : QColor(Qt::white);
    sheet += QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; padding: 2px; }\n")
                 .arg(css(menuBack), css(l.text), css(l.frame));
    sheet += QStringLiteral("QMenu::item { padding: 4px 24px 4px 24px; border: 1px solid transparent; }\n");
    sheet += QStringLiteral("QMenu::item:selected { background: %1; border-color: %2; }\n")
                 .arg(glow(l, l.hover), css(glowBorder(l, l.hover)));
    sheet += QStringLiteral("QMenu::item:disabled { color: %1; }\n").arg(css(withAlpha(l.text, 110)));
    sheet += QStringLiteral("QMenu::separator { height: 1px; background: %1; margin: 3px 6px; }\n").arg(css(l.frame));
    return sheet;
}

}  // namespace

namespace RibbonStyles {

// The names come back in table order, which is the order the style box lists them in.
QStringList names() {
    QStringList list;
    for (const LookDef& look : kLooks) list << QString::fromLatin1(look.name);
    return list;
}

bool isKnown(const QString& name) { return findLook(name) != nullptr; }

RibbonLook lookFor(const QString& name) {
    const LookDef* def = findLook(name);
    // The fallback dereferences the result of looking up DefaultStyle. That name must therefore
    // match a row of kLooks exactly.
    return toLook(def ? *def : *findLook(QLatin1String(DefaultStyle)));
}

QString styleSheetFor(const QString& name) {
    const RibbonLook look = lookFor(name);
    // The window rules come first, then the ribbon rules, all in one sheet for the whole window.
    return windowSheet(look) + ribbonSheet(look);
}

// The palette covers what the sheet does not reach. Tool tips get fixed colours, and disabled text
// uses the same alpha of 110 as the sheet.
QPalette paletteFor(const QString& name) {
    const RibbonLook l = lookFor(name);
    QPalette palette;
    palette.setColor(QPalette::Window, l.windowBackground);
    palette.setColor(QPalette::WindowText, l.text);
    palette.setColor(QPalette::Button, l.ribbonBottom);
    palette.setColor(QPalette::ButtonText, l.text);
    palette.setColor(QPalette::Base, l.gridBase);
    palette.setColor(QPalette::AlternateBase, l.gridHeader.lighter(108));
    palette.setColor(QPalette::Text, l.gridText);
    palette.setColor(QPalette::ToolTipBase, QColor("#FFFFE1"));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::Light, l.ribbonTop);
    palette.setColor(QPalette::Mid, l.frame);
    palette.setColor(QPalette::Dark, l.frame.darker(120));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, withAlpha(l.text, 110));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, withAlpha(l.text, 110));
    return palette;
}

void applyStyle(QWidget* window, const QString& name) {
    // The property is set before the sheet, so when setStyleSheet polishes the window, the
    // property selector in the sheet already matches it.
    window->setProperty(StyledWindowProperty, true);
    window->setPalette(paletteFor(name));
    window->setStyleSheet(styleSheetFor(name));
}

}  // namespace RibbonStyles
