/*
 * Builds the find and replace dialogs from one constructor. The Replace flag adds the replacement
 * field and the Replace and Replace All buttons. Each button only emits the dialog's FindNext,
 * ReplaceOne or ReplaceAll signal, so whoever connects to those signals does the search. The
 * accessors read the widgets at the moment of the call, so a search sees whatever has been typed
 * by then.
 */
#include "datamanager/ui/FindReplaceDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Creates a push button owned by parent and gives it an object name; the caller places it in a
// layout.
QPushButton* Button(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}
}  // namespace

TFindReplaceDialog::TFindReplaceDialog(bool Replace, QWidget* Parent) : QDialog(Parent) {
    setObjectName(Replace ? QStringLiteral("ReplaceDialog1") : QStringLiteral("FindDialog1"));
    setWindowTitle(Replace ? tr("Replace") : tr("Find"));
    // Modeless, so the other windows keep taking input while the dialog stays open.
    setModal(false);

    auto* fields = new QGridLayout;
    edtFind = new QLineEdit(this);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    auto* findLabel = new QLabel(tr("Fi&nd what:"), this);
    // The buddy makes the label's &n mnemonic move focus into the find field.
    findLabel->setBuddy(edtFind);
    fields->addWidget(findLabel, 0, 0);
    fields->addWidget(edtFind, 0, 1);
    if (Replace) {
        // In find mode edtReplace and the two replace buttons stay null, which ReplaceText checks.
        edtReplace = new QLineEdit(this);
        edtReplace->setObjectName(QStringLiteral("edtReplace"));
        auto* replaceLabel = new QLabel(tr("Re&place with:"), this);
        replaceLabel->setBuddy(edtReplace);
        fields->addWidget(replaceLabel, 1, 0);
        fields->addWidget(edtReplace, 1, 1);
    }
    chkWholeWord = new QCheckBox(tr("Match &whole word only"), this);
    chkWholeWord->setObjectName(QStringLiteral("chkWholeWord"));
    chkMatchCase = new QCheckBox(tr("Match &case"), this);
    chkMatchCase->setObjectName(QStringLiteral("chkMatchCase"));
    auto* direction = new QGroupBox(tr("Direction"), this);
    rbUp = new QRadioButton(tr("&Up"), direction);
    rbUp->setObjectName(QStringLiteral("rbUp"));
    rbDown = new QRadioButton(tr("&Down"), direction);
    rbDown->setObjectName(QStringLiteral("rbDown"));
    // Down is the starting direction; both radio buttons share the group box, so checking one
    // unchecks the other.
    rbDown->setChecked(true);
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(rbUp);
    directionLayout->addWidget(rbDown);
    fields->addWidget(chkWholeWord, 2, 0, 1, 2);
    fields->addWidget(chkMatchCase, 3, 0);
    fields->addWidget(direction, 3, 1);

    auto* buttons = new QVBoxLayout;
    btnFindNext = Button(QStringLiteral("btnFindNext"), tr("&Find Next"), this);
    // As the default button, Enter in either line edit presses Find Next.
    btnFindNext->setDefault(true);
    buttons->addWidget(btnFindNext);
    connect(btnFindNext, &QPushButton::clicked, this, &TFindReplaceDialog::FindNext);
    if (Replace) {
        btnReplace = Button(QStringLiteral("btnReplace"), tr("&Replace"), this);
        btnReplaceAll = Button(QStringLiteral("btnReplaceAll"), tr("Replace &All"), this);
        buttons->addWidget(btnReplace);
        buttons->addWidget(btnReplaceAll);
        connect(btnReplace, &QPushButton::clicked, this, &TFindReplaceDialog::ReplaceOne);
        connect(btnReplaceAll, &QPushButton::clicked, this, &TFindReplaceDialog::ReplaceAll);
    }
    btnCancel = Button(QStringLiteral("btnCancel"), tr("Cancel"), this);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    // Cancel only closes the dialog, so its fields keep their text for the next time it is shown.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QHBoxLayout(this);
    // Stretch factor 1 gives the fields any extra width, while the button column keeps its size
    // hint.
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
}

QString TFindReplaceDialog::FindText() const { return edtFind->text(); }
// In find mode this returns a null QString.
QString TFindReplaceDialog::ReplaceText() const { return edtReplace ? edtReplace->text() : QString(); }
bool TFindReplaceDialog::SearchDown() const { return rbDown->isChecked(); }
bool TFindReplaceDialog::MatchCase() const { return chkMatchCase->isChecked(); }
void TFindReplaceDialog::SetFindText(const QString& Text) { edtFind->setText(Text); }
