#pragma once

#include <QFont>
#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

#include "util/Prompts.h"

// A Prompts service for tests: records what the user would have seen and returns scripted answers.
// Install it with ScopedPrompts; unscripted message boxes answer OK (or Yes for questions),
// unscripted file choosers answer "cancelled".
class ScriptedPrompts : public Prompts {
public:
    struct Shown {
        QString kind;  // "message", "open", "openMany", "save", "folder", "font", "input"
        QString text;
        QString caption;
        int flags = 0;
    };

    QList<Shown> shown;
    QQueue<int> answers;              // message-box answers, mb::ID*
    QQueue<QString> fileAnswers;      // open/save/folder answers; "" means cancelled
    QQueue<QStringList> manyAnswers;  // openFileNames answers
    QQueue<QString> inputAnswers;     // input answers; a null QString means cancelled
    QQueue<QFont> fontAnswers;        // font answers; none queued means cancelled

    // Messages shown, in order, as "caption|text".
    QStringList messages() const;
    int messageCount() const;
    const Shown* lastMessage() const;

    int messageBox(QWidget* owner, const QString& text, const QString& caption, int flags) override;
    QString openFileName(QWidget* owner, const QString& caption, const QString& folder, const QString& filter) override;
    QStringList openFileNames(QWidget* owner, const QString& caption, const QString& folder,
                              const QString& filter) override;
    QString saveFileName(QWidget* owner, const QString& caption, const QString& fileName,
                         const QString& filter) override;
    QString existingFolder(QWidget* owner, const QString& caption, const QString& folder) override;
    bool chooseFont(QWidget* owner, QFont& font, const QString& caption) override;
    bool inputText(QWidget* owner, const QString& caption, const QString& label, QString& value) override;
};

// Installs a ScriptedPrompts for the life of the object and restores the real service after.
class ScopedPrompts {
public:
    ScopedPrompts();
    ~ScopedPrompts();
    ScriptedPrompts* operator->() { return m_prompts; }
    ScriptedPrompts& operator*() { return *m_prompts; }

private:
    ScriptedPrompts* m_prompts;
};
