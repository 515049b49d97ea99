#pragma once

#include <QToolButton>

class QAction;

// A large ribbon button (icon over caption). When it shows an action with a shortcut, the tool
// tip it pops up names the shortcut after the hint, "Reload (F5)"; the hint itself stays as set.
class RibbonButton : public QToolButton {
    Q_OBJECT
public:
    // At least 52 pixels, and never less than the caption needs.
    QSize sizeHint() const override;
    static constexpr int LargeIconSize = 32;

    explicit RibbonButton(QWidget* parent = nullptr);

    // Shows the action and triggers it. The caption keeps its "&" accelerator, also when the
    // action's caption changes later.
    void showAction(QAction* action);

    // What the tool tip shows: the hint, and the shortcut when the button's action has one.
    QString shownHint() const;

protected:
    bool event(QEvent* event) override;
    // Enter on the focused button runs it, as Space does.
    void keyPressEvent(QKeyEvent* event) override;
    void actionEvent(QActionEvent* event) override;
};

// The text a hint shows for a shortcut: "Hint (Ctrl+Q)"; the hint alone when there is none.
QString HintWithShortcut(const QString& hint, const QKeySequence& shortcut);
