#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QAction;
class QButtonGroup;
class QGridLayout;
class QHBoxLayout;
class QIcon;
class QLabel;
class QToolButton;

// A captioned group of ribbon commands: large buttons (icon over caption) and rows of small
// labelled widgets. The caption sits centred under the group.
class RibbonGroup : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString title READ caption WRITE setCaption)
public:
    explicit RibbonGroup(const QString& caption, QWidget* parent = nullptr);

    // The caption keeps its "&" accelerator; the hint is both tool tip and status tip.
    QToolButton* addButton(const QString& objectName, const QString& caption, const QString& hint, const QIcon& icon);
    // A button that shows the action (caption, hint, icon, enabled, checked) and triggers it; it
    // takes the action's objectName.
    QToolButton* addAction(QAction* action);

    // A "label + widget" row; rows stack in a column, three to a column. The widget keeps its own
    // objectName; the label is named after it ("cboStyle" gives "lblStyle"). An empty hint sets none.
    QLabel* addLabeledWidget(const QString& label, QWidget* widget, const QString& hint = QString());

    // Makes the buttons checkable and exactly one of them down (the first to start with). Clicking
    // the one already down leaves it down and still emits clicked().
    QButtonGroup* makeExclusive(const QList<QToolButton*>& buttons);

    QString caption() const;
    void setCaption(const QString& caption);
    QList<QToolButton*> buttons() const { return m_buttons; }

private:
    QGridLayout* rowColumn();
    void placeButton(QToolButton* button);

    QHBoxLayout* m_content;
    QLabel* m_caption;
    QGridLayout* m_rows = nullptr;
    QList<QToolButton*> m_buttons;
};
