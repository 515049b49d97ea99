#pragma once

#include <QFont>
#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

#include "util/Prompts.h"

// A Prompts service for tests: records what the user would have seen and returns scripted answers.
// Install it with ScopedPrompts. Every message box must be scripted (answer(), expectMessages()):
// one that arrives unscripted fails the test, and so does a scripted answer that was never asked
// for, unless the test calls allowUnscripted(); then an unscripted box answers OK (Yes for
// questions). Unscripted file choosers answer "cancelled".
class ScriptedPrompts : public Prompts {
public:
    struct Shown {
        QString kind;  // "message", "open", "openMany", "save", "folder", "font", "input", "choice"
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
    QQueue<QColor> colorAnswers;      // colours chosen with a font answer; none queued keeps the colour
    QList<QFont> fontsApplied;        // fonts the user "applies" in the next font chooser before answering
    QQueue<int> choiceAnswers;        // indexes of the choices taken in questions; -1 means cancelled

    // The answer (mb::ID*) to the next message box.
    void answer(int id) { answers.enqueue(id); }
    // The next `count` message boxes are expected and acknowledged with OK.
    void expectMessages(int count = 1);
    // Message boxes may arrive unscripted: for tests that do not care what, if anything, is shown.
    void allowUnscripted() { m_allowUnscripted = true; }
    bool unscriptedAllowed() const { return m_allowUnscripted; }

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
    bool chooseFontWithApply(QWidget* owner, QFont& font, QColor& color, const QString& caption,
                             const std::function<void(const QFont&)>& apply) override;
    bool inputText(QWidget* owner, const QString& caption, const QString& label, QString& value) override;
    int choose(QWidget* owner, const QString& text, const QString& caption, const QStringList& choices) override;

private:
    bool m_allowUnscripted = false;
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
