/*
 * Builds the bar that reports a failed database opening: a message label, a detail label for the
 * database's own text, and three buttons. Each show method sets the texts, chooses which buttons
 * appear and shows the bar; showText offers a new data folder and a new database, showReport lets
 * the ConnectionReport decide on retry and create, and showWaiting hides every button. Hiding the
 * bar again is left to the caller.
 */
#include "board/ui/ConnectionBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/ConnectionReport.h"

ConnectionBar::ConnectionBar(QWidget* parent) : QFrame(parent) {
    setObjectName("pnlConnectionError");
    setFrameShape(QFrame::StyledPanel);
    setStyleSheet(
        QStringLiteral("QFrame#pnlConnectionError { background: #fff4ce; border: 1px solid #e0c060; }"
                       "QFrame#pnlConnectionError QLabel { color: #4a3b00; }"
                       "QFrame#pnlConnectionError QLabel#lblConnectionDetail { color: #6b5a1e; }"));
    lblConnectionError = new QLabel(this);
    lblConnectionError->setObjectName("lblConnectionError");
    lblConnectionError->setWordWrap(true);
    // Plain text, so a path or a message containing < or & is shown exactly as written rather than
    // read as markup.
    lblConnectionError->setTextFormat(Qt::PlainText);
    // Selectable, so the user can copy the message.
    lblConnectionError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblConnectionDetail = new QLabel(this);
    lblConnectionDetail->setObjectName("lblConnectionDetail");
    lblConnectionDetail->setWordWrap(true);
    lblConnectionDetail->setTextFormat(Qt::PlainText);
    lblConnectionDetail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btnChooseDataFolder = new QPushButton(tr("Choose &data folder..."), this);
    btnChooseDataFolder->setObjectName("btnChooseDataFolder");
    btnRetry = new QPushButton(tr("&Try again"), this);
    btnRetry->setObjectName("btnRetry");
    btnCreateDatabase = new QPushButton(tr("Create &new database"), this);
    btnCreateDatabase->setObjectName("btnCreateDatabase");

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(lblConnectionError);
    texts->addWidget(lblConnectionDetail);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    // A stretch of 1 gives the spare width to the texts, keeping the buttons pressed to the right.
    layout->addLayout(texts, 1);
    layout->addWidget(btnRetry);
    layout->addWidget(btnChooseDataFolder);
    layout->addWidget(btnCreateDatabase);
}

void ConnectionBar::showText(const QString& text) {
    lblConnectionError->setText(text);
    // Clears any detail left from an earlier report.
    lblConnectionDetail->clear();
    lblConnectionDetail->hide();
    btnChooseDataFolder->show();
    btnRetry->hide();
    btnCreateDatabase->show();
    show();
}

void ConnectionBar::showReport(const ConnectionReport& report) {
    lblConnectionError->setText(report.text);
    // An empty detail leaves the label empty and hidden rather than showing the prefix with
    // nothing after it.
    lblConnectionDetail->setText(report.detail.isEmpty() ? QString() : tr("The database said: %1").arg(report.detail));
    lblConnectionDetail->setVisible(!report.detail.isEmpty());
    btnChooseDataFolder->show();
    btnRetry->setVisible(report.offerRetry);
    btnCreateDatabase->setVisible(report.offerCreate);
    show();
}

void ConnectionBar::showWaiting(const QString& text) {
    lblConnectionError->setText(text);
    lblConnectionDetail->hide();
    btnChooseDataFolder->hide();
    btnRetry->hide();
    btnCreateDatabase->hide();
    show();
}

QString ConnectionBar::text() const { return lblConnectionError->text(); }
