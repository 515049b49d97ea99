/*
 * Builds the warning bar: a word-wrapped label that takes the spare width, followed by two
 * buttons. The label and buttons are public members, so the owning window connects the buttons and
 * reads the label itself. showText sets the message and shows the frame. Nothing here hides the
 * bar again.
 */
#include "board/ConnectionBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

ConnectionBar::ConnectionBar(QWidget* parent) : QFrame(parent) {
    setObjectName("pnlConnectionError");
    setFrameShape(QFrame::StyledPanel);
    // The selectors match this frame by its object name and the labels inside it. The buttons
    // match neither selector, so they keep their default look.
    setStyleSheet(
        QStringLiteral("QFrame#pnlConnectionError { background: #fff4ce; border: 1px solid #e0c060; }"
                       "QFrame#pnlConnectionError QLabel { color: #4a3b00; }"));
    lblConnectionError = new QLabel(this);
    lblConnectionError->setObjectName("lblConnectionError");
    lblConnectionError->setWordWrap(true);
    // The message can be selected with the mouse, so the user can copy the error text.
    lblConnectionError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btnChooseDataFolder = new QPushButton(tr("Choose &data folder..."), this);
    btnChooseDataFolder->setObjectName("btnChooseDataFolder");
    btnCreateDatabase = new QPushButton(tr("Create &new database"), this);
    btnCreateDatabase->setObjectName("btnCreateDatabase");

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    // A stretch factor of 1 gives the label all spare width, while the buttons keep their natural
    // size.
    layout->addWidget(lblConnectionError, 1);
    layout->addWidget(btnChooseDataFolder);
    layout->addWidget(btnCreateDatabase);
}

void ConnectionBar::showText(const QString& text) {
    lblConnectionError->setText(text);
    show();
}

QString ConnectionBar::text() const { return lblConnectionError->text(); }
