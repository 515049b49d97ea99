/*
 * Builds a fixed-size, borderless splash window. A raised panel holds a logo at the top left, the
 * maker's and product's names stacked and centred beside it, and a notice with the current year
 * across the bottom. showNow centres the window on the primary screen, then forces a paint and an
 * event pass so it appears before start-up goes on.
 */
#include "app/fSplash.h"

#include <QApplication>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "widgets/Icons.h"

namespace {
const QColor MakerGreen(0x1f, 0x7a, 0x3a);

// Each text uses the same font family at a pixel height, not a point size. Its colour is set
// through the palette's WindowText role.
QLabel* makeText(QWidget* parent, const QString& objectName, const QString& text, int pixelHeight, bool bold,
                 const QColor& colour) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}
}  // namespace

TfrmSplash::TfrmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName("frmSplash");
    // Closing only hides the window, so whoever owns it must delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(ClientWidth, ClientHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setLineWidth(5);

    auto* logo = new QLabel(panel);
    logo->setObjectName("Image1");
    logo->setFixedSize(113, 121);
    logo->setPixmap(presenzoPixmap(QStringLiteral("logo"), QSize(113, 121)));

    QLabel* maker = makeText(panel, "lblMaker", QStringLiteral("Quorvane®"), 23, true, MakerGreen);
    maker->setProperty("tag", -1);  // a name
    QLabel* product = makeText(panel, "lblProduct", QStringLiteral("Presenzo"), 32, true, MakerGreen);
    product->setAlignment(Qt::AlignCenter);
    QLabel* notice = makeText(
        panel, "lblNotice", tr("Copyright © %1 Quorvane. Starting up, please wait...").arg(QDate::currentDate().year()),
        11, false, Qt::darkGray);
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    notice->setProperty("tag", -1);  // translated with the year put in

    auto* names = new QVBoxLayout;
    names->addStretch();
    names->addWidget(maker, 0, Qt::AlignHCenter);
    names->addWidget(product, 0, Qt::AlignHCenter);
    names->addStretch();

    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(12, 12, 12, 8);
    grid->addWidget(logo, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    grid->addLayout(names, 0, 1);
    grid->addWidget(notice, 1, 0, 1, 2);
    // Column 1, the one holding the names, takes any spare width beside the logo.
    grid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
}

void TfrmSplash::showNow() {
    if (QScreen* screen = QApplication::primaryScreen()) {
        QRect area = screen->geometry();
        // The window is centred in the screen's geometry. For example, a 1920 x 1080 screen at the
        // origin gives x = (1920 - 404) / 2 = 758 and y = (1080 - 212) / 2 = 434.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    show();
    raise();
    // repaint paints right away, and processEvents lets the window system show the window before
    // control returns.
    repaint();
    QApplication::processEvents();
}
