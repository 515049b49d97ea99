#include "ScriptedPrompts.h"

#include <utility>

#include <gtest/gtest.h>

// Only "message" entries are listed, so other prompt kinds in `shown` never appear here;
// messageCount counts this same list.
QStringList ScriptedPrompts::messages() const {
    QStringList result;
    for (const Shown& s : shown)
        if (s.kind == "message") result << s.caption + "|" + s.text;
    return result;
}

int ScriptedPrompts::messageCount() const { return int(messages().size()); }

// Walks `shown` from the back. The pointer is only good until `shown` next changes.
const ScriptedPrompts::Shown* ScriptedPrompts::lastMessage() const {
    for (auto it = shown.crbegin(); it != shown.crend(); ++it)
        if (it->kind == "message") return &*it;
    return nullptr;
}

void ScriptedPrompts::expectMessages(int count) {
    for (int i = 0; i < count; ++i) answers.enqueue(mb::IDOK);
}

int ScriptedPrompts::messageBox(QWidget*, const QString& text, const QString& caption, int flags) {
    // The box is recorded before it is answered, so even an unscripted box that fails the test
    // still shows up in messages().
    shown.append({"message", text, caption, flags});
    if (!answers.isEmpty()) return answers.dequeue();
    if (!m_allowUnscripted)
        ADD_FAILURE() << "A message box the test did not script: " << caption.toStdString() << "|"
                      << text.toStdString();
    // When unscripted boxes are allowed, a Yes/No or Yes/No/Cancel box answers Yes and any other
    // box answers OK; ButtonMask keeps only the button bits of flags.
    int buttons = flags & mb::ButtonMask;
    return (buttons == mb::MB_YESNO || buttons == mb::MB_YESNOCANCEL) ? mb::IDYES : mb::IDOK;
}

QString ScriptedPrompts::openFileName(QWidget*, const QString& caption, const QString& folder, const QString&) {
    shown.append({"open", folder, caption, 0});
    // Open, save and folder prompts all draw from the one fileAnswers queue, so answers must be
    // queued in the order those prompts appear.
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QStringList ScriptedPrompts::openFileNames(QWidget*, const QString& caption, const QString& folder, const QString&) {
    shown.append({"openMany", folder, caption, 0});
    return manyAnswers.isEmpty() ? QStringList() : manyAnswers.dequeue();
}

QString ScriptedPrompts::saveFileName(QWidget*, const QString& caption, const QString& fileName, const QString&) {
    shown.append({"save", fileName, caption, 0});
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QString ScriptedPrompts::existingFolder(QWidget*, const QString& caption, const QString& folder) {
    shown.append({"folder", folder, caption, 0});
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

bool ScriptedPrompts::chooseFont(QWidget*, QFont& font, const QString& caption) {
    shown.append({"font", font.family(), caption, 0});
    if (fontAnswers.isEmpty()) return false;
    font = fontAnswers.dequeue();
    return true;
}

bool ScriptedPrompts::chooseFontWithApply(QWidget* owner, QFont& font, QColor& color, const QString& caption,
                                          const std::function<void(const QFont&)>& apply) {
    // std::exchange empties fontsApplied before the loop, so the queued fonts are applied in one
    // chooser only. The apply callback runs before the font answer is taken, as if the user
    // pressed Apply first.
    for (const QFont& applied : std::exchange(fontsApplied, {})) apply(applied);
    if (!chooseFont(owner, font, caption)) return false;
    // A colour is taken only when a font was chosen; a cancelled chooser leaves colorAnswers
    // untouched.
    if (!colorAnswers.isEmpty()) color = colorAnswers.dequeue();
    return true;
}

bool ScriptedPrompts::inputText(QWidget*, const QString& caption, const QString& label, QString& value) {
    shown.append({"input", label, caption, 0});
    if (inputAnswers.isEmpty()) return false;
    QString answer = inputAnswers.dequeue();
    // A queued null QString means cancel and leaves value unchanged, while an empty but non-null
    // string is a real answer.
    if (answer.isNull()) return false;
    value = answer;
    return true;
}

int ScriptedPrompts::choose(QWidget*, const QString& text, const QString& caption, const QStringList& choices) {
    // For this kind, flags holds the number of choices offered.
    shown.append({"choice", text, caption, int(choices.size())});
    if (!choiceAnswers.isEmpty()) return choiceAnswers.dequeue();
    if (!m_allowUnscripted)
        ADD_FAILURE() << "A question the test did not script: " << caption.toStdString() << "|" << text.toStdString();
    return -1;
}

ScopedPrompts::ScopedPrompts() {
    auto owned = std::make_unique<ScriptedPrompts>();
    // The raw pointer is kept before ownership moves into the service, so the test can keep
    // scripting the instance that the service now owns.
    m_prompts = owned.get();
    setPrompts(std::move(owned));
}

ScopedPrompts::~ScopedPrompts() {
    // A test that installed prompts of its own in the meantime has replaced (and deleted) these.
    const bool stillInstalled = &prompts() == m_prompts;
    // Leftover answers are reported only while this instance is still the installed one and
    // unscripted boxes are not allowed.
    if (stillInstalled && !m_prompts->unscriptedAllowed() && !m_prompts->answers.isEmpty())
        ADD_FAILURE() << m_prompts->answers.size() << " scripted message box answer(s) never asked for; shown: "
                      << m_prompts->messages().join(" / ").toStdString();
    setPrompts(nullptr);
}
