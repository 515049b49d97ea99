#pragma once

#include "util/Prompts.h"

// The real service: Qt's standard dialogs. A box without an owner sits over the active window.
class WidgetPrompts : public Prompts {
public:
    int messageBox(QWidget* owner, const QString& text, const QString& caption, int flags) override;
    QString openFileName(QWidget* owner, const QString& caption, const QString& folder, const QString& filter) override;
    QStringList openFileNames(QWidget* owner, const QString& caption, const QString& folder,
                              const QString& filter) override;
    QString saveFileName(QWidget* owner, const QString& caption, const QString& fileName,
                         const QString& filter) override;
    QString existingFolder(QWidget* owner, const QString& caption, const QString& folder) override;
    bool chooseFont(QWidget* owner, QFont& font, const QString& caption) override;
    bool chooseFontWithApply(QWidget* owner, QFont& font, QColor& color, const QString& caption,
                             const std::function<void(const QFont&)>& apply) override;
    bool inputText(QWidget* owner, const QString& caption, const QString& label, QString& value) override;
    int choose(QWidget* owner, const QString& text, const QString& caption, const QStringList& choices) override;
};

// Makes the standard dialogs the program's prompts (and what setPrompts(nullptr) returns to).
void installWidgetPrompts();
