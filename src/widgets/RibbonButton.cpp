/*
 * Builds the ribbon's large button, with its icon over its caption. Its width is never below 52
 * pixels, and its caption is set from the action's full text. The ToolTip event is caught so that
 * the shortcut of the default action can be added to the hint. Return and Enter are made to click
 * the button.
 */
#include "widgets/RibbonButton.h"

#include <QAction>
#include <QActionEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>

RibbonButton::RibbonButton(QWidget* parent) : QToolButton(parent) {
    setIconSize(QSize(LargeIconSize, LargeIconSize));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setAutoRaise(true);
    // Never narrower than its caption: a longer caption (another language) widens the window instead.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
}

QSize RibbonButton::sizeHint() const {
    constexpr int NarrowestWidth = 52;
    const QSize hint = QToolButton::sizeHint();
    // Only the width gets a floor; the height comes from the base hint unchanged.
    return {qMax(hint.width(), NarrowestWidth), hint.height()};
}

void RibbonButton::showAction(QAction* action) {
    setDefaultAction(action);
    // The caption from setDefaultAction is replaced by the action's full text, so the "&"
    // accelerator stays.
    setText(action->text());
}

void RibbonButton::actionEvent(QActionEvent* event) {
    // The base class runs first because it may reset the caption from the action; setting the text
    // after it means the full text is what stays.
    QToolButton::actionEvent(event);
    if (event->type() == QEvent::ActionChanged && event->action() == defaultAction())
        setText(defaultAction()->text());
}

QString RibbonButton::shownHint() const {
    const QAction* action = defaultAction();
    return HintWithShortcut(toolTip(), action ? action->shortcut() : QKeySequence());
}

bool RibbonButton::event(QEvent* event) {
    // With an empty tool tip the event goes on to the base class, so no shortcut-only tip is ever
    // shown.
    if (event->type() == QEvent::ToolTip && !toolTip().isEmpty()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), shownHint(), this);
        // Returning true marks the event as handled, so the base class never shows the plain hint
        // as well.
        return true;
    }
    return QToolButton::event(event);
}

QString HintWithShortcut(const QString& hint, const QKeySequence& shortcut) {
    // With no shortcut the hint is returned unchanged; for "Reload" and F5 the result is "Reload
    // (F5)", with the key written in the platform's own form.
    if (shortcut.isEmpty()) return hint;
    return QStringLiteral("%1 (%2)").arg(hint, shortcut.toString(QKeySequence::NativeText));
}

void RibbonButton::keyPressEvent(QKeyEvent* event) {
    // Only plain Return or Enter clicks the button; a modified key, or any key on a disabled
    // button, goes to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier &&
        isEnabled()) {
        click();
        return;
    }
    QToolButton::keyPressEvent(event);
}
