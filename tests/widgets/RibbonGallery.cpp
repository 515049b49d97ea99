// Draws the main window's ribbon in every look, page by page, and the program's pictures, into PNG
// files, so a change of colours or icons can be judged by eye: ribbon_gallery <folder> [style...]
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "widgets/Icons.h"
#include "widgets/Ribbon.h"
#include "widgets/RibbonGroup.h"
#include "widgets/RibbonStyles.h"
#include "widgets/RibbonTab.h"

namespace {

// A shorthand that looks the icon up by name. presenzoIcon gives a null icon for a name it does
// not know, so a misspelt name shows as a button with no picture.
void addButton(RibbonGroup* group, const char* name, const char* caption, const char* hint, const char* icon) {
    group->addButton(name, caption, hint, presenzoIcon(icon));
}

// Builds the File, Home, View and Tools tabs so that every page has buttons, groups and boxes to
// draw, and opens on Home; main grabs one shot per tab.
Ribbon* buildRibbon() {
    auto* ribbon = new Ribbon;
    RibbonTab* file = ribbon->addTab("tabFile", "File");
    addButton(file->addGroup("grpSave", "Save"), "btnSaveHTML", "&Save as HTML", "Save current calendar in HTML format",
              "save-html");
    RibbonGroup* print = file->addGroup("grpPrint", "Print");
    addButton(print, "btnPreview", "Pre&view", "Print preview current calendar", "preview");
    addButton(print, "btnPrint", "&Print", "Print current calendar", "print");

    RibbonTab* home = ribbon->addTab("tabHome", "Home");
    RibbonGroup* schedule = home->addGroup("grpSchedule", "Schedule");
    auto* employees =
        schedule->addButton("btnEmployeeView", "&Employees", "View daily calendar", presenzoIcon("employees"));
    auto* resources =
        schedule->addButton("btnResourceView", "Resources", "View resource calendar", presenzoIcon("resources"));
    schedule->makeExclusive({employees, resources});
    addButton(home->addGroup("grpBoard", "Board"), "btnRefresh", "&Refresh", "Save current calendar in HTML format",
              "refresh");
    // The Help button carries a menu that InstantPopup opens as soon as the button is pressed;
    // main pops it up on its own to grab it.
    auto* help = home->addGroup("grpHelp", "Help")->addButton("btnHelp", "&Help", "Help options", presenzoIcon("help"));
    auto* menu = new QMenu(help);
    menu->addAction("Contents");
    menu->addAction("Tip of the day");
    menu->addSeparator();
    menu->addAction("About");
    help->setMenu(menu);
    help->setPopupMode(QToolButton::InstantPopup);

    RibbonTab* view = ribbon->addTab("tabView", "View");
    auto* finder = new QComboBox;
    finder->setObjectName("cboEmployee");
    finder->setEditable(true);
    finder->setMinimumWidth(160);
    finder->addItems({"Anna Berg", "Daniel Roth"});
    // An empty current text leaves the editable box blank, as it is before any employee is picked.
    finder->setCurrentText("");
    view->addGroup("grpFilters", "Filters")->addLabeledWidget("Employee:", finder);
    auto* styles = new QComboBox;
    styles->setObjectName("cboStyle");
    // The style list is the same RibbonStyles::names() list that main draws when no styles are
    // named.
    styles->addItems(RibbonStyles::names());
    styles->setMinimumWidth(160);
    view->addGroup("grpAppearance", "Appearance")->addLabeledWidget("Style:", styles, "Change style");

    RibbonTab* tools = ribbon->addTab("tabTools", "Tools");
    RibbonGroup* security = tools->addGroup("grpSecurity", "Security");
    addButton(security, "btnLogin", "&Login", "Login or logoff", "login");
    addButton(security, "btnChangePassword", "&Change Password", "Change password", "change-password");
    addButton(tools->addGroup("grpSettings", "Settings"), "btnOptions", "&Options", "Program settings", "options");
    addButton(tools->addGroup("grpData", "Data"), "btnDataManager", "&Data Manager", "Manage data", "data-manager");
    addButton(tools->addGroup("grpReports", "Reports"), "btnReports", "&Reports", "Run reports", "reports");
    RibbonGroup* messages = tools->addGroup("grpMessages", "Messages");
    addButton(messages, "btnMessages", "&Messages", "Show messages", "messages");
    addButton(messages, "btnSendMessage", "&Send Message", "Send a message", "send-message");
    // The Data Manager button, the first in grpData, is disabled so that its disabled look shows
    // in the shots.
    tools->group("grpData")->buttons().first()->setEnabled(false);
    ribbon->setCurrentTab("tabHome");
    return ribbon;
}

// A stand-in board, only so the header and line colours can be seen with the ribbon.
QWidget* buildBoard() {
    auto* area = new QWidget;
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 2, 0, 0);
    auto* caption = new QLabel("Will return at");
    // The property lets the style give the caption the window's text colour, and the 205-pixel
    // left margin moves it over the time columns.
    caption->setProperty(RibbonStyles::WindowTextProperty, true);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    caption->setContentsMargins(205, 0, 0, 0);
    layout->addWidget(caption);

    const QStringList headers = {
        "", "In", "Out", "8", ":30", "9", ":30", "10", ":30", "11", "Time left", "Date to return", "Comments"};
    // Five rows, one per name, and one column per header.
    auto* grid = new QTableWidget(5, headers.size());
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setFixedHeight(24);
    grid->setColumnWidth(0, 133);
    // Columns 1 to 9, In, Out and the time slots, are 32 wide; the last three, Time left, Date to
    // return and Comments, get their own widths.
    for (int c = 1; c < headers.size() - 3; ++c) grid->setColumnWidth(c, 32);
    grid->setColumnWidth(headers.size() - 3, 75);
    grid->setColumnWidth(headers.size() - 2, 95);
    grid->setColumnWidth(headers.size() - 1, 151);
    const QStringList names = {"Anna Berg", "Daniel Roth", "Maria Lopez", "Tom Becker", "Meeting room"};
    const QIcon pin = presenzoIcon("pin");
    for (int r = 0; r < names.size(); ++r) {
        grid->setItem(r, 0, new QTableWidgetItem(names[r]));
        // Even rows are in and get one pin under In. Odd rows are out and get a pin under Out,
        // plus one in time column 5 + r, which is a ":30" slot for both rows 1 and 3.
        const bool in = r % 2 == 0;
        grid->setItem(r, in ? 1 : 2, new QTableWidgetItem(pin, ""));
        if (!in) {
            grid->setItem(r, 5 + r, new QTableWidgetItem(pin, ""));
            grid->setItem(r, headers.size() - 3, new QTableWidgetItem("08:12:40"));
            grid->setItem(r, headers.size() - 2, new QTableWidgetItem("14/03/2027"));
            grid->setItem(r, headers.size() - 1, new QTableWidgetItem("Client visit"));
        }
    }
    grid->setIconSize(QSize(18, 18));
    layout->addWidget(grid);
    return area;
}

void saveIconSheet(const QString& folder) {
    const QStringList names = presenzoIconNames();
    // One 40-pixel column per picture plus a 20-pixel margin, and two 115-pixel bands, white above
    // and dark below, so each picture is seen on both backgrounds.
    QPixmap sheet(40 * names.size() + 20, 230);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.fillRect(QRect(0, 115, sheet.width(), 115), QColor("#3A3A3A"));
    for (int i = 0; i < names.size(); ++i) {
        for (int band : {0, 115}) {
            painter.drawPixmap(10 + 40 * i, band + 10, presenzoPixmap(names[i], QSize(32, 32)));
            // The 16-pixel picture is centred under the 32-pixel one: 10 + (32 - 16) / 2 = 18.
            painter.drawPixmap(18 + 40 * i, band + 50, presenzoPixmap(names[i], QSize(16, 16)));
            painter.drawPixmap(10 + 40 * i, band + 75, presenzoIcon(names[i]).pixmap(32, 32, QIcon::Disabled));
        }
    }
    painter.end();
    sheet.save(folder + "/icons.png");

    // A second sheet shows the logo at splash size and at 32 and 16, and the pin at 18 and at
    // three times that, 54.
    QPixmap splash(300, 140);
    splash.fill(QColor("#F4F6F8"));
    QPainter logo(&splash);
    logo.drawPixmap(10, 10, presenzoPixmap("logo", QSize(113, 121)));
    logo.drawPixmap(140, 10, presenzoPixmap("logo", QSize(32, 32)));
    logo.drawPixmap(180, 10, presenzoPixmap("logo", QSize(16, 16)));
    logo.drawPixmap(140, 60, presenzoPixmap("pin", QSize(18, 18)));
    logo.drawPixmap(170, 60, presenzoPixmap("pin", QSize(54, 54)));
    logo.end();
    splash.save(folder + "/logo.png");
}

void saveStrips(const QList<QPixmap>& strips, const QStringList& styles, const QString& folder) {
    if (strips.isEmpty()) return;
    const int columns = 2, labelHeight = 18;
    // Every cell takes the first strip's size, which fits all of them because each strip is the
    // same 560 by 160 copy.
    const QSize cell(strips[0].width(), strips[0].height() + labelHeight);
    // Rows are rounded up: 5 strips need (5 + 1) / 2 = 3 rows, so an odd last strip still gets its
    // row.
    QPixmap sheet(cell.width() * columns + 10, cell.height() * ((strips.size() + 1) / columns) + 10);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int i = 0; i < strips.size(); ++i) {
        const QPoint at(5 + (i % columns) * cell.width(), 5 + (i / columns) * cell.height());
        // styles[i] labels strip i because main adds exactly one strip per style, in order: every
        // ribbon built has a Home tab.
        painter.drawText(QRect(at, QSize(cell.width(), labelHeight)), Qt::AlignLeft | Qt::AlignVCenter, styles[i]);
        painter.drawPixmap(at + QPoint(0, labelHeight), strips[i]);
    }
    painter.end();
    sheet.save(folder + "/all-styles.png");
}

}  // namespace

int main(int argc, char** argv) {
    // Offscreen lets the gallery run with no display, but only when no platform is set already; an
    // existing setting is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // The first argument is the output folder, the current folder when there is none, and mkpath
    // creates it along with any missing parents.
    const QString folder = args.value(0, ".");
    QDir().mkpath(folder);
    // Any further arguments name the styles to draw; with none, every style from
    // RibbonStyles::names() is drawn.
    const QStringList styles = args.size() > 1 ? args.mid(1) : RibbonStyles::names();
    // Keep the pointer off the windows so no button or tab shows its hover glow.
    QCursor::setPos(5000, 5000);

    // One strip per look, the Home page with its upper board edge, stacked for side-by-side judging.
    QList<QPixmap> strips;
    for (const QString& style : styles) {
        // Each style gets a fresh window and ribbon, built the same way and destroyed at the end
        // of its turn.
        QMainWindow window;
        Ribbon* ribbon = buildRibbon();
        window.setMenuWidget(ribbon);
        window.setCentralWidget(buildBoard());
        window.statusBar()->showMessage("Ready");
        window.resize(940, 330);
        RibbonStyles::applyStyle(&window, style);
        window.show();
        for (RibbonTab* tab : ribbon->tabs()) {
            ribbon->setCurrentTab(tab->objectName());
            // Lets the new page lay itself out and paint before the window is grabbed.
            app.processEvents();
            // Files are named style-tab.png, with spaces turned into underscores when the file is
            // saved.
            QString file = QString("%1/%2-%3.png").arg(folder, style, tab->title());
            const QPixmap shot = window.grab();
            shot.save(file.replace(' ', '_'));
            // Only the top-left 560 by 160 of the Home page goes into the combined sheet.
            if (tab->objectName() == "tabHome") strips << shot.copy(0, 0, 560, 160);
        }
        // Found by the name btnHelp that buildRibbon gives the Help button.
        QMenu* help = ribbon->findChild<QToolButton*>("btnHelp")->menu();
        help->popup(QPoint(0, 0));
        // Highlighting the second entry, Tip of the day, shows the menu's highlight colour in the
        // shot.
        help->setActiveAction(help->actions().value(1));
        app.processEvents();
        help->grab().save(QString("%1/%2-menu.png").arg(folder, style).replace(' ', '_'));
        help->hide();
    }
    // Both sheets are drawn after the loop, once every style's strip has been collected.
    saveStrips(strips, styles, folder);
    saveIconSheet(folder);
    return 0;
}
