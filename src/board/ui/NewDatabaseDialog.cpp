/*
 * Collects the first administrator's name and a password typed twice. updateState runs on each
 * change in any of the three fields and keeps OK disabled while lblProblem names the first problem
 * it finds. OK can therefore only be pressed with a name that is not blank, a password that is not
 * blank, and two identical entries. The name is handed back trimmed and the password exactly as
 * typed.
 */
#include "board/ui/NewDatabaseDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

NewDatabaseDialog::NewDatabaseDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("frmNewDatabase");
    setWindowTitle(tr("New database"));
    auto* intro = new QLabel(tr("The new database starts with one account: the administrator, who can then add "
                                "the other employees. Choose the administrator's name and password."),
                             this);
    intro->setWordWrap(true);

    edtName = new QLineEdit(this);
    edtName->setObjectName("edtName");
    // Names are limited to 50 characters.
    edtName->setMaxLength(50);
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName("edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    edtConfirm = new QLineEdit(this);
    edtConfirm->setObjectName("edtConfirm");
    edtConfirm->setEchoMode(QLineEdit::Password);
    lblProblem = new QLabel(this);
    lblProblem->setObjectName("lblProblem");

    auto* form = new QFormLayout;
    form->addRow(tr("Administrator's &name:"), edtName);
    form->addRow(tr("&Password:"), edtPassword);
    form->addRow(tr("&Confirm password:"), edtConfirm);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("OKBtn");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelBtn");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(lblProblem);
    layout->addWidget(buttons);

    for (QLineEdit* edit : {edtName, edtPassword, edtConfirm})
        connect(edit, &QLineEdit::textChanged, this, &NewDatabaseDialog::updateState);
    // Run once at the start, so OK begins disabled and the name prompt is already shown.
    updateState();
}

// Trimmed, so leading and trailing spaces never reach the database.
QString NewDatabaseDialog::administratorName() const { return edtName->text().trimmed(); }

QString NewDatabaseDialog::password() const { return edtPassword->text(); }

void NewDatabaseDialog::updateState() {
    QString problem;
    // Checks run in order and only the first failure is shown: an empty name hides any password
    // problem.
    if (administratorName().isEmpty())
        problem = tr("Type the administrator's name.");
    else if (edtPassword->text().trimmed().isEmpty())
        problem = tr("Choose a password.");
    else if (edtPassword->text() != edtConfirm->text())
        problem = tr("The two passwords differ.");
    lblProblem->setText(problem);
    // An empty problem text is the only state in which OK is enabled.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
}
