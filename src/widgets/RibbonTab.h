#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class RibbonGroup;

// One page of the ribbon: its groups side by side, a thin line between neighbours.
class RibbonTab : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
public:
    explicit RibbonTab(const QString& title, QWidget* parent = nullptr);

    RibbonGroup* addGroup(const QString& objectName, const QString& caption);
    RibbonGroup* group(const QString& objectName) const;
    QList<RibbonGroup*> groups() const { return m_groups; }

    QString title() const { return m_title; }
    // Also the text of the ribbon's tab that shows this page.
    void setTitle(const QString& title);

private:
    void addSeparator();

    QString m_title;
    QHBoxLayout* m_layout;
    QList<RibbonGroup*> m_groups;
};
