/*
 * Builds one captioned block of ribbon commands: a content row in a horizontal layout, with the
 * caption label fixed below it. Large buttons are appended straight to that row. Labelled widgets
 * go into small grid columns of up to three rows, which rowColumn creates on demand. placeButton
 * clears the current grid, so rows added after a button open a new column to its right and the
 * screen order follows the call order. makeExclusive ties any buttons of the group into one
 * QButtonGroup.
 */
#include "widgets/RibbonGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include "widgets/RibbonButton.h"

namespace {

// This is the minimum height of the content area above the caption, shared by buttons and row
// columns.
constexpr int ContentHeight = 68;
// rowColumn opens a new grid once the current one reaches this many rows.
constexpr int RowsPerColumn = 3;

// "cboStyle" -> "lblStyle": the kind prefix is swapped so a translator finds label and box together.
QString labelNameFor(const QString& widgetName) {
    // The lookahead makes sure an uppercase letter follows, but it is not part of the match, so
    // capturedLength is only the prefix. For "cboStyle" the match is "cbo" (length 3), mid(3)
    // gives "Style", and the result is "lblStyle". A name without such a prefix, like "style",
    // gives "styleLabel", and an empty name gives an empty name.
    static const QRegularExpression prefixed("^[a-z]{2,4}(?=[A-Z])");
    const QRegularExpressionMatch match = prefixed.match(widgetName);
    if (match.hasMatch()) return "lbl" + widgetName.mid(match.capturedLength());
    return widgetName.isEmpty() ? QString() : widgetName + "Label";
}

}  // namespace

RibbonGroup::RibbonGroup(const QString& caption, QWidget* parent)
    : QWidget(parent), m_content(new QHBoxLayout), m_caption(new QLabel(caption, this)) {
    setAttribute(Qt::WA_StyledBackground);
    m_caption->setObjectName("ribbonGroupCaption");
    m_caption->setProperty("tag", -1);  // the group's title, translated with the group
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setTextFormat(Qt::PlainText);
    // Fixed, so that the ribbon keeps its height whichever look draws a band behind the captions.
    m_caption->setFixedHeight(m_caption->fontMetrics().height() + 4);

    auto* content = new QWidget(this);
    content->setMinimumHeight(ContentHeight);
    content->setLayout(m_content);
    m_content->setContentsMargins(2, 0, 2, 0);
    m_content->setSpacing(2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 1);
    layout->setSpacing(1);
    // The stretch factor of 1 gives any spare height to the content, so the caption stays pinned
    // to the bottom.
    layout->addWidget(content, 1);
    layout->addWidget(m_caption);
}

QToolButton* RibbonGroup::addButton(const QString& objectName, const QString& caption, const QString& hint,
                                    const QIcon& icon) {
    auto* button = new RibbonButton(this);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setIcon(icon);
    placeButton(button);
    return button;
}

QToolButton* RibbonGroup::addAction(QAction* action) {
    auto* button = new RibbonButton(this);
    button->setObjectName(action->objectName());
    button->showAction(action);
    placeButton(button);
    return button;
}

void RibbonGroup::placeButton(QToolButton* button) {
    m_content->addWidget(button);
    // m_buttons keeps the buttons in the order they were added, which is what buttons() returns.
    m_buttons << button;
    // Rows added after a button start a column of their own, so the order on screen is the call order.
    m_rows = nullptr;
}

QLabel* RibbonGroup::addLabeledWidget(const QString& label, QWidget* widget, const QString& hint) {
    auto* caption = new QLabel(label, this);
    // A widget with no objectName leaves its label unnamed.
    caption->setObjectName(labelNameFor(widget->objectName()));
    // As the buddy, the label passes focus to the widget when its "&" accelerator is pressed.
    caption->setBuddy(widget);
    if (!hint.isEmpty()) {
        // The cast gives both entries the type QWidget*, so the braced list forms one
        // initializer_list.
        for (QWidget* each : {static_cast<QWidget*>(caption), widget}) {
            each->setToolTip(hint);
            each->setStatusTip(hint);
        }
    }
    QGridLayout* rows = rowColumn();
    // An empty QGridLayout still reports one row, so the first widget would land in row 1. This
    // test puts it in row 0 instead. After that, rowCount is the next free row: the rows fill as
    // 0, 1 and 2.
    const int row = rows->rowCount() == 1 && !rows->itemAtPosition(0, 0) ? 0 : rows->rowCount();
    rows->addWidget(caption, row, 0, Qt::AlignVCenter | Qt::AlignLeft);
    rows->addWidget(widget, row, 1, Qt::AlignVCenter);
    return caption;
}

// The group is parented to the RibbonGroup, which therefore owns it.
QButtonGroup* RibbonGroup::makeExclusive(const QList<QToolButton*>& buttons) {
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (QToolButton* button : buttons) {
        button->setCheckable(true);
        group->addButton(button);
    }
    // An empty list gives a button group with no buttons and nothing checked.
    if (!buttons.isEmpty()) buttons.first()->setChecked(true);
    return group;
}

QString RibbonGroup::caption() const { return m_caption->text(); }

void RibbonGroup::setCaption(const QString& caption) { m_caption->setText(caption); }

QGridLayout* RibbonGroup::rowColumn() {
    // With RowsPerColumn at 3, the grid is reused while it holds rows 0 and 1. Once row 2 is
    // filled, rowCount reaches 3 and a new column is made.
    if (m_rows && m_rows->rowCount() < RowsPerColumn) return m_rows;
    auto* column = new QWidget(this);
    m_rows = new QGridLayout(column);
    m_rows->setContentsMargins(4, 2, 4, 2);
    m_rows->setHorizontalSpacing(6);
    m_rows->setVerticalSpacing(4);
    // A column with fewer than three rows is centred vertically beside the taller buttons.
    m_content->addWidget(column, 0, Qt::AlignVCenter);
    return m_rows;
}
