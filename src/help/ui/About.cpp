/*
 * Builds the About dialog: a fixed-size grid with the program icon in the first column and the
 * company, product name, version, build and web link labels stacked beside it, and an OK button
 * underneath that accepts the dialog. Clicking the link opens the maker's address in the browser,
 * and showing the dialog brings it to the front.
 */
#include "help/ui/About.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "help/AboutTexts.h"
#include "updates/Maker.h"
#include "util/Help.h"
#include "util/Launch.h"
#include "widgets/Icons.h"

namespace {
QLabel* label(const QString& name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}
}  // namespace

TAboutBox::TAboutBox(const QFont& font, QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("AboutBox"));
    SetHelpTopic(this, HelpTopic::About);
    setWindowTitle(QStringLiteral("About Quorvane Presenzo"));
    setFont(font);

    ProgramIcon = label(QStringLiteral("ProgramIcon"), QString(), this);
    ProgramIcon->setPixmap(presenzoPixmap(QStringLiteral("logo"), QSize(64, 64)));
    lblCompany = label(QStringLiteral("lblCompany"), QStringLiteral("Quorvane®"), this);
    ProductName = label(QStringLiteral("ProductName"), QStringLiteral("Presenzo"), this);
    QFont big = font;
    // pointSizeF is -1 when the font is sized in pixels, and then 16 points is used; otherwise a
    // 10-point font becomes 18 points.
    big.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() * 1.8 : 16);
    big.setBold(true);
    ProductName->setFont(big);
    Version = label(QStringLiteral("Version"), VersionLabelText(), this);
    lblBuild = label(QStringLiteral("lblBuild"), BuildLabelText(), this);
    lblWebAddress = label(QStringLiteral("lblWebAddress"),
                          QStringLiteral("<a href=\"%1\">%2</a>").arg(MakerWebAddress, MakerWebCaption), this);
    lblWebAddress->setTextFormat(Qt::RichText);
    // Names and an address: the same in every language.
    for (QLabel* name : {lblCompany, ProductName, lblWebAddress}) name->setProperty("tag", -1);
    // Translated as messages, with the number put in.
    for (QLabel* number : {Version, lblBuild}) number->setProperty("tag", -1);
    // Without these flags a rich-text label shows the link but cannot be clicked or reached with
    // the keyboard.
    lblWebAddress->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    lblWebAddress->setCursor(Qt::PointingHandCursor);
    // The link's own URL is ignored: the handler always opens MakerWebAddress.
    connect(lblWebAddress, &QLabel::linkActivated, this, &TAboutBox::lblWebAddressClick);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    // The icon spans rows 0 to 3 in column 0; the web link in row 4 sits below it.
    layout->addWidget(ProgramIcon, 0, 0, 4, 1, Qt::AlignTop);
    layout->addWidget(lblCompany, 0, 1);
    layout->addWidget(ProductName, 1, 1);
    layout->addWidget(Version, 2, 1);
    layout->addWidget(lblBuild, 3, 1);
    layout->addWidget(lblWebAddress, 4, 1);
    layout->addWidget(OKButton, 5, 0, 1, 2, Qt::AlignHCenter);
    layout->setColumnMinimumWidth(1, 220);
    // Fixes the dialog at the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TAboutBox::lblWebAddressClick() { OpenInternetAddress(MakerWebAddress, false); }

// Raising and activating after the show brings the box in front of its owner and gives it the
// keyboard.
void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    raise();
    activateWindow();
}
