#pragma once

#include <QList>
#include <QTreeWidget>

#include "reports/DesignerData.h"

class QMimeData;

// The designer's data tree: the report's data sources with their fields. A field dragged onto a
// band becomes a text bound to it.
class DesignerDataTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit DesignerDataTree(QWidget* parent = nullptr);

    void SetSources(const QList<TDesignerDataSource>& Sources);
    const QList<TDesignerDataSource>& Sources() const { return m_sources; }
    QTreeWidgetItem* FieldItem(const QString& DataSet, const QString& Field) const;
    // What a drag of the item carries; null for an item that is no field.
    QMimeData* FieldMime(const QTreeWidgetItem* item) const;
    // "Report data" and "Detail data" for the data sets the templates call frxDBDataset1 and 2.
    static QString DataSetTitle(const QString& Name);

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;

private:
    QList<TDesignerDataSource> m_sources;
};
