/*
 * A line edit for a folder path whose trailing browse action opens the folder chooser at the
 * current text. A chosen folder replaces the text with a trailing "/" and emits editingFinished,
 * as typing would.
 */
#include "settings/ui/FolderEdit.h"

#include <QAction>
#include <QStyle>

#include "util/Prompts.h"

FolderEdit::FolderEdit(const QString& name, QWidget* parent) : QLineEdit(parent) {
    setObjectName(name);
    m_browse = addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    m_browse->setObjectName(name + QStringLiteral("Browse"));
    m_browse->setToolTip(tr("Browse"));
    connect(m_browse, &QAction::triggered, this, &FolderEdit::browse);
}

void FolderEdit::browse() {
    const QString chosen = prompts().existingFolder(window(), QStringLiteral("Select Directory"), text());
    if (chosen.isEmpty()) return;
    setText(chosen.endsWith('/') ? chosen : chosen + '/');
    emit editingFinished();
}
