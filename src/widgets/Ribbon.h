#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QStackedWidget;
class QTabBar;
class RibbonTab;

// A command ribbon: a row of tab titles over pages of captioned button groups. Colours come from
// the window's style sheet (RibbonStyles), so the ribbon itself holds no look of its own.
class Ribbon : public QWidget {
    Q_OBJECT
public:
    explicit Ribbon(QWidget* parent = nullptr);

    RibbonTab* addTab(const QString& objectName, const QString& title);
    RibbonTab* tab(const QString& objectName) const;
    QList<RibbonTab*> tabs() const;

    // False, and nothing changes, when no tab has that name.
    bool setCurrentTab(const QString& objectName);
    RibbonTab* currentTab() const;
    QString currentTabName() const;

    QTabBar* tabBar() const { return m_tabBar; }

signals:
    void currentTabChanged(const QString& objectName);

private:
    void showPage(int index);

    QTabBar* m_tabBar;
    QStackedWidget* m_pages;
};
