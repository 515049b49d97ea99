/*
 * Runs the Tip of the Day dialog. TTipOfTheDayDlg holds the tip texts, the starting tip and the
 * start-up switch; Execute builds a modal TTipOfTheDayForm from them, runs it, and reads the check
 * box and the current tip back. The form starts at FirstTip of the starting tip and the tip count,
 * moves with NextTip and PreviousTip, and shows each tip translated. OK and closing the window
 * both move to the next tip before accepting, so the next showing starts one tip further on.
 */
#include "help/ui/TipOfTheDay.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "help/Tips.h"
#include "util/Translation.h"
#include "widgets/Icons.h"

TTipOfTheDayForm::TTipOfTheDayForm(const QStringList& tips, int startingTip, bool showAtStartup, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_tips(tips),
      m_current(FirstTip(startingTip, int(tips.size()))) {
    setObjectName(QStringLiteral("TipOfTheDayForm"));
    setWindowTitle(QStringLiteral("Tip of the Day"));
    setModal(true);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlTip"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    // A white panel with black text, whatever the style's palette.
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(white);
    imgBulb = new QLabel(panel);
    imgBulb->setObjectName(QStringLiteral("imgBulb"));
    imgBulb->setPixmap(presenzoPixmap(QStringLiteral("tip"), QSize(48, 48)));
    lblDidYouKnow = new QLabel(QStringLiteral("Did you know..."), panel);
    lblDidYouKnow->setObjectName(QStringLiteral("lblDidYouKnow"));
    QFont heading = lblDidYouKnow->font();
    heading.setBold(true);
    // The heading is 1.4 times the label's size: 10 points become 14.
    heading.setPointSizeF(heading.pointSizeF() * 1.4);
    lblDidYouKnow->setFont(heading);
    lblTip = new QLabel(panel);
    lblTip->setProperty("tag", -1);  // shows the tips, each translated as a message
    lblTip->setObjectName(QStringLiteral("lblTip"));
    lblTip->setWordWrap(true);
    lblTip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTip->setMinimumSize(320, 110);
    auto* panelLayout = new QGridLayout(panel);
    panelLayout->addWidget(imgBulb, 0, 0, 2, 1, Qt::AlignTop);
    panelLayout->addWidget(lblDidYouKnow, 0, 1);
    panelLayout->addWidget(lblTip, 1, 1);

    chkShowTips = new QCheckBox(QStringLiteral("Show Tips at Startup"), this);
    chkShowTips->setObjectName(QStringLiteral("chkShowTips"));
    chkShowTips->setChecked(showAtStartup);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnPrevious = new QPushButton(QStringLiteral("&Previous Tip"), this);
    btnPrevious->setObjectName(QStringLiteral("btnPrevious"));
    // With auto-default off, Enter always means OK, even when Previous or Next has the focus.
    btnPrevious->setAutoDefault(false);
    btnNext = new QPushButton(QStringLiteral("&Next Tip"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TTipOfTheDayForm::btnOKClick);
    connect(btnNext, &QPushButton::clicked, this, &TTipOfTheDayForm::btnNextClick);
    connect(btnPrevious, &QPushButton::clicked, this, &TTipOfTheDayForm::btnPreviousClick);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkShowTips);
    buttons->addStretch();
    buttons->addWidget(btnPrevious);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    showTip();
    // Centers the dialog over its owner's geometry; without an owner the window system places it.
    if (owner) move(owner->geometry().center() - rect().center());
}

// value returns an empty string for an index outside the list, so an empty tip list shows a blank
// tip.
void TTipOfTheDayForm::showTip() { lblTip->setText(TranslateText(m_tips.value(m_current))); }

void TTipOfTheDayForm::btnNextClick() {
    m_current = NextTip(m_current, int(m_tips.size()));
    showTip();
}

void TTipOfTheDayForm::btnPreviousClick() {
    m_current = PreviousTip(m_current, int(m_tips.size()));
    showTip();
}

void TTipOfTheDayForm::btnOKClick() {
    // Moving on before accepting means the next showing begins after the tip just read.
    m_current = NextTip(m_current, int(m_tips.size()));
    accept();
}

// Escape or closing the window is handled like OK: the tip moves on and the dialog is accepted.
void TTipOfTheDayForm::reject() { btnOKClick(); }

// The tip texts are read once, when the object is created.
TTipOfTheDayDlg::TTipOfTheDayDlg(QObject* parent) : QObject(parent), Tips(TipTexts()) {
    setObjectName(QStringLiteral("TipOfTheDayDlg1"));
}

void TTipOfTheDayDlg::Execute(QWidget* owner) {
    TTipOfTheDayForm form(Tips, StartingTip, ShowAtStartup, owner);
    form.exec();
    // The form is still alive after exec, so its check box and current tip can be read back here.
    ShowAtStartup = form.chkShowTips->isChecked();
    StartingTip = form.currentTip();
}
