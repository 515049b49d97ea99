#pragma once

#include <QHash>
#include <QKeySequence>
#include <QSet>
#include <QString>
#include <QStringList>

class QAction;
class QIcon;
class QObject;

// The main window's commands by name, in the order they were made, and which of them have their
// window in this program. A command without its window yet stays visible, disabled, and says so
// in its hint.
class CommandList {
public:
    // Makes the action (objectName = name, caption, hint as tool tip and status tip, icon,
    // shortcut), owned by `owner`.
    QAction* add(QObject* owner, const QString& name, const QString& caption, const QString& hint, const QIcon& icon,
                 const QKeySequence& shortcut, bool available);
    // Null for a name that is not a command.
    QAction* action(const QString& name) const { return m_actions.value(name); }
    QStringList names() const { return m_names; }
    QSet<QString> available() const { return m_available; }
    // The command's window is part of the program now: its hint loses the note.
    void setAvailable(const QString& name);

    // A greyed command's hint says why after what it does; an empty reason takes it away again.
    void setGreyedReason(const QString& name, const QString& reason);

    static QString NotAvailableHint(const QString& hint);

private:
    void setHint(QAction* action, const QString& hint);

    QHash<QString, QAction*> m_actions;
    QHash<QString, QString> m_hints;
    QHash<QString, QString> m_reasons;
    QStringList m_names;
    QSet<QString> m_available;
};
