/*
 * Puts a QTabBar above a QStackedWidget and keeps them in step by index. addTab appends a page to
 * the stack and a title to the bar in the same call, so tab i always shows page i. The only path
 * that switches pages runs from the bar's currentChanged into showPage, which turns the page and
 * then emits currentTabChanged with the page's objectName. setCurrentTab also goes through the
 * bar, so it takes that same path.
 */
#include "widgets/Ribbon.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "widgets/RibbonTab.h"

Ribbon::Ribbon(QWidget* parent) : QWidget(parent), m_tabBar(new QTabBar(this)), m_pages(new QStackedWidget(this)) {
    setAttribute(Qt::WA_StyledBackground);
    // A fixed vertical policy keeps the ribbon at its hinted height, however tall the window
    // grows.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_tabBar->setObjectName("ribbonTabBar");
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    m_tabBar->setFocusPolicy(Qt::NoFocus);
    m_tabBar->setProperty("tag", -1);  // its texts are the titles of the pages, translated there
    m_pages->setObjectName("ribbonPages");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabBar);
    layout->addWidget(m_pages);

    // The page stack is never switched directly: every change, whether a click or setCurrentTab,
    // arrives here from the bar.
    connect(m_tabBar, &QTabBar::currentChanged, this, &Ribbon::showPage);
}

RibbonTab* Ribbon::addTab(const QString& objectName, const QString& title) {
    // The page is parented to the stack, which also owns it once addWidget runs.
    auto* page = new RibbonTab(title, m_pages);
    page->setObjectName(objectName);
    m_pages->addWidget(page);
    // Adding the first tab makes it current and so shows its page through currentChanged.
    m_tabBar->addTab(title);
    return page;
}

// The tabs are searched in order, so when two share an objectName the first one wins.
RibbonTab* Ribbon::tab(const QString& objectName) const {
    for (RibbonTab* page : tabs())
        if (page->objectName() == objectName) return page;
    return nullptr;
}

QList<RibbonTab*> Ribbon::tabs() const {
    QList<RibbonTab*> list;
    // The pages are all RibbonTab objects made in addTab, which is what makes the static_cast
    // valid.
    for (int i = 0; i < m_pages->count(); ++i) list << static_cast<RibbonTab*>(m_pages->widget(i));
    return list;
}

bool Ribbon::setCurrentTab(const QString& objectName) {
    // An unknown name makes tab() return nullptr, indexOf then gives -1, and the call returns
    // false without touching the bar.
    const int index = tabs().indexOf(tab(objectName));
    if (index < 0) return false;
    m_tabBar->setCurrentIndex(index);
    return true;
}

// Before any tab is added, currentWidget is nullptr, so currentTabName then returns an empty
// string.
RibbonTab* Ribbon::currentTab() const { return static_cast<RibbonTab*>(m_pages->currentWidget()); }

QString Ribbon::currentTabName() const {
    const RibbonTab* page = currentTab();
    return page ? page->objectName() : QString();
}

void Ribbon::showPage(int index) {
    // QTabBar reports -1 when it has no current tab, and that index has no page to show.
    if (index < 0 || index >= m_pages->count()) return;
    m_pages->setCurrentIndex(index);
    // The signal fires after the page has turned, so a listener that calls currentTab() sees the
    // new page.
    emit currentTabChanged(currentTabName());
}
