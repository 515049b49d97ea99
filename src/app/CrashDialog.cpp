/*
 * Builds an application-modal dialog that shows an error's text in a read-only editor below a
 * fixed heading, with Copy and Close buttons. Copy puts the editor's whole text on the clipboard
 * through errorText, and Close, the default button, rejects the dialog.
 */
#include "app/CrashDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

CrashDialog::CrashDialog(const QString& errorText, QWidget* parent) : QDialog(parent) {
    setObjectName("frmCrash");
    setWindowTitle(tr("Presenzo - unexpected error"));
    // Application-modal blocks input to every other window of the program while the dialog is
    // open.
    setWindowModality(Qt::ApplicationModal);

    auto* heading = new QLabel(tr("Presenzo met an error it did not expect. Your board changes made before it are "
                                  "saved. You can copy the text below for a bug report."),
                               this);
    heading->setWordWrap(true);

    m_text = new QPlainTextEdit(errorText, this);
    m_text->setObjectName("memError");
    // Read-only keeps the copied text the same as the text passed in, while it can still be
    // selected by hand.
    m_text->setReadOnly(true);
    m_text->setMinimumSize(420, 140);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* copy = buttons->addButton(tr("&Copy"), QDialogButtonBox::ActionRole);
    copy->setObjectName("btnCopy");
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName("btnClose");
    // As the default button, Close is the one Enter presses.
    close->setDefault(true);
    connect(copy, &QPushButton::clicked, this, &CrashDialog::btnCopyClick);
    // The Close button has the rejected role, so pressing it makes the dialog return Rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    // Stretch 1 gives the text box all extra height when the dialog is resized.
    layout->addWidget(m_text, 1);
    layout->addWidget(buttons);
}

QString CrashDialog::errorText() const { return m_text->toPlainText(); }

void CrashDialog::btnCopyClick() { QApplication::clipboard()->setText(errorText()); }
