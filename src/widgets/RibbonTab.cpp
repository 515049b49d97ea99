/*
 * A single ribbon page, which lives in the Ribbon's page stack. Its horizontal layout always ends
 * in a stretch, and groups are inserted just before that stretch, so they pack to the left in the
 * order they are added. A separator is put before every group except the first. setTitle follows
 * the parent chain through the stack up to the Ribbon, so that the tab title there changes too.
 */
#include "widgets/RibbonTab.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTabBar>

#include "widgets/Ribbon.h"

#include "widgets/RibbonGroup.h"

RibbonTab::RibbonTab(const QString& title, QWidget* parent)
    : QWidget(parent), m_title(title), m_layout(new QHBoxLayout(this)) {
    setAttribute(Qt::WA_StyledBackground);
    m_layout->setContentsMargins(3, 3, 3, 2);
    m_layout->setSpacing(0);
    // This stretch is the layout's last item, and every later insert goes at count() - 1 so that
    // it stays last.
    m_layout->addStretch(1);
}

RibbonGroup* RibbonTab::addGroup(const QString& objectName, const QString& caption) {
    // Separators only go between groups; none appears before the first group or after the last
    // one.
    if (!m_groups.isEmpty()) addSeparator();
    auto* group = new RibbonGroup(caption, this);
    group->setObjectName(objectName);
    // Because the stretch is last, count() - 1 is the position just before it.
    m_layout->insertWidget(m_layout->count() - 1, group);
    m_groups << group;
    return group;
}

RibbonGroup* RibbonTab::group(const QString& objectName) const {
    for (RibbonGroup* group : m_groups)
        if (group->objectName() == objectName) return group;
    return nullptr;
}

void RibbonTab::addSeparator() {
    auto* line = new QFrame(this);
    line->setObjectName("ribbonSeparator");
    line->setFixedWidth(1);
    line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Each separator takes 7 pixels: 3 pixels of space, the 1-pixel line, and 3 more pixels of
    // space.
    m_layout->insertSpacing(m_layout->count() - 1, 3);
    m_layout->insertWidget(m_layout->count() - 1, line);
    m_layout->insertSpacing(m_layout->count() - 1, 3);
}

void RibbonTab::setTitle(const QString& title) {
    m_title = title;
    // A page added by Ribbon::addTab has the stack as its parent, and the stack's parent is the
    // Ribbon. Outside that chain only m_title changes.
    auto* pages = qobject_cast<QStackedWidget*>(parentWidget());
    auto* ribbon = pages ? qobject_cast<Ribbon*>(pages->parentWidget()) : nullptr;
    // The page's index in the stack is also its index in the tab bar, because addTab appends to
    // both in the same order.
    if (ribbon) ribbon->tabBar()->setTabText(pages->indexOf(this), title);
}
