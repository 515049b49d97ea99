/*
 * Keeps each command's action together with its plain hint and any greyed reason, so the tool tip
 * and status tip can be rebuilt. add stores the action under its name, records the order and the
 * hint, and shows either the hint or the hint with the not-available note. setAvailable later puts
 * the plain hint back, and setGreyedReason takes the previous reason off the end of whatever tip
 * the action shows now and appends the new one.
 */
#include "app/CommandList.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>

QAction* CommandList::add(QObject* owner, const QString& name, const QString& caption, const QString& hint,
                          const QIcon& icon, const QKeySequence& shortcut, bool available) {
    auto* action = new QAction(icon, caption, owner);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    // A repeated name replaces the action and hint held under it, while m_names lists the name a
    // second time.
    m_actions.insert(name, action);
    m_hints.insert(name, hint);
    m_names << name;
    if (available) m_available.insert(name);
    setHint(action, available ? hint : NotAvailableHint(hint));
    return action;
}

void CommandList::setAvailable(const QString& name) {
    QAction* command = action(name);
    if (!command) return;
    m_available.insert(name);
    setHint(command, m_hints.value(name));
}

void CommandList::setGreyedReason(const QString& name, const QString& reason) {
    QAction* command = action(name);
    if (!command) return;
    // The hint itself may have changed meanwhile (the log-in command says "Logout"): only the
    // reason added before is taken off.
    QString hint = command->toolTip();
    // Example: with stored reason R and tip "Print\nR", the suffix "\nR" is chopped to give
    // "Print", and the new reason is appended after a line break.
    const QString added = QLatin1Char('\n') + m_reasons.value(name);
    if (!m_reasons.value(name).isEmpty() && hint.endsWith(added)) hint.chop(added.size());
    m_reasons.insert(name, reason);
    setHint(command, reason.isEmpty() ? hint : hint + QLatin1Char('\n') + reason);
}

QString CommandList::NotAvailableHint(const QString& hint) {
    // The translated pattern's %1 receives the hint, so hint "Print" gives "Print (not available
    // yet)" in English.
    return QCoreApplication::translate("CommandList", "%1 (not available yet)").arg(hint);
}

void CommandList::setHint(QAction* action, const QString& hint) {
    action->setToolTip(hint);
    action->setStatusTip(hint);
}
