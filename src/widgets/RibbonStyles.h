#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QPalette;
class QWidget;

// The colours of one named look. The board view paints its header and lines from here, so the
// grid follows the look the user chose for the ribbon.
struct RibbonLook {
    QString name;
    QColor tabStrip;          // behind the tab titles
    QColor ribbonTop;         // page gradient, top
    QColor ribbonBottom;      // page gradient, bottom
    QColor tabActive;         // the selected tab
    QColor frame;             // ribbon border and the thin lines between groups
    QColor text;              // button captions, tab titles, labels
    QColor groupCaption;      // the caption under each group
    QColor hover;             // glow under the pointer
    QColor pressed;           // glow of a pressed or checked button
    QColor windowBackground;  // the main window around the board
    QColor gridHeader;        // board header cells
    QColor gridHeaderText;
    QColor gridLine;
    QColor gridBase;  // board data cells
    QColor gridText;
    QColor accent;             // top edge of the selected tab; invalid for none
    bool flat = false;         // square, unshaded glows (the older looks)
    bool captionBand = false;  // group captions on a tinted band
    bool dark = false;

    bool operator==(const RibbonLook&) const = default;
};

namespace RibbonStyles {

// The look used for an empty or unknown name.
inline constexpr const char* DefaultStyle = "Office 2003 Blue";

// The style names in the order the style box lists them.
QStringList names();
bool isKnown(const QString& name);

// The look for a name; an empty or unknown name gives the default look.
RibbonLook lookFor(const QString& name);

// Style sheet for a whole main window: its background, the ribbon, menus, table headers and lines,
// the status bar. Dialogs the window owns keep the system window colours; their tables, menus and
// status bars follow the look.
QString styleSheetFor(const QString& name);
QPalette paletteFor(const QString& name);

// applyStyle marks the window with this property; the sheet paints the look's window background
// on it alone.
inline constexpr const char* StyledWindowProperty = "ribbonStyledWindow";

// Style sheets override inherited palettes, so a label standing on the window background (the
// board's caption) gets the look's text colour only when it carries this property set to true.
inline constexpr const char* WindowTextProperty = "ribbonWindowText";

// Gives a main window the look (property, palette and style sheet). Call it again to change it.
void applyStyle(QWidget* window, const QString& name);

}  // namespace RibbonStyles
