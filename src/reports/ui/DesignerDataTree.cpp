/*
 * Lists the report's data sets and their fields in the designer and lets the user drag a field
 * onto the page view. SetSources rebuilds the tree, storing each item's data set and field name in
 * item roles; a drag reads those roles to build mime data with the page view's field type and a
 * text reference. Only field items carry a field name, so data set rows and error rows cannot be
 * dragged.
 */
#include "reports/ui/DesignerDataTree.h"

#include <QMimeData>

#include "reports/ui/DesignerPageView.h"
#include "util/FieldTitles.h"
#include "util/PlainText.h"

namespace {
constexpr int DataSetRole = Qt::UserRole;
constexpr int FieldRole = Qt::UserRole + 1;
}  // namespace

DesignerDataTree::DesignerDataTree(QWidget* parent) : QTreeWidget(parent) {
    setObjectName("tvData");
    setProperty("tag", -1);  // the report's data sets and fields by their names
    // Titles for people, beside the names that the report's texts use.
    setColumnCount(2);
    setHeaderLabels({tr("Data"), tr("Name in texts")});
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setToolTip(tr("Drag a field onto a band to show it in the report"));
}

void DesignerDataTree::SetSources(const QList<TDesignerDataSource>& Sources) {
    m_sources = Sources;
    clear();
    for (const TDesignerDataSource& source : Sources) {
        auto* top = new QTreeWidgetItem(this, {DataSetTitle(source.Name), source.Name});
        top->setData(0, DataSetRole, source.Name);
        // Data set rows are enabled but neither selectable nor draggable.
        top->setFlags(Qt::ItemIsEnabled);
        for (const QString& field : source.Fields) {
            auto* item = new QTreeWidgetItem(top, {FieldTitle(field), field});
            item->setData(0, DataSetRole, source.Name);
            item->setData(0, FieldRole, field);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
        if (!source.Error.isEmpty()) {
            // The error row carries no roles, so FieldItem never returns it and FieldMime refuses
            // it.
            auto* error = new QTreeWidgetItem(top, {source.Error});
            error->setForeground(0, Qt::red);
            error->setToolTip(0, PlainTextToolTip(source.Error));
            error->setFlags(Qt::ItemIsEnabled);
        }
        top->setExpanded(true);
    }
    // Only the title column is fitted to its contents.
    resizeColumnToContents(0);
}

QString DesignerDataTree::DataSetTitle(const QString& Name) {
    if (Name == QLatin1String("frxDBDataset1")) return tr("Report data");
    if (Name == QLatin1String("frxDBDataset2")) return tr("Detail data");
    // Any other data set shows its own name as title.
    return Name;
}

QTreeWidgetItem* DesignerDataTree::FieldItem(const QString& DataSet, const QString& Field) const {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = topLevelItem(i);
        // Data set and field are matched by exact, case-sensitive name.
        if (top->data(0, DataSetRole).toString() != DataSet) continue;
        for (int j = 0; j < top->childCount(); ++j)
            if (top->child(j)->data(0, FieldRole).toString() == Field) return top->child(j);
    }
    return nullptr;
}

QMimeData* DesignerDataTree::FieldMime(const QTreeWidgetItem* item) const {
    if (!item || item->data(0, FieldRole).toString().isEmpty()) return nullptr;
    auto* mime = new QMimeData;
    // The field type holds "data set, line break, field" in UTF-8; the plain text is the reference
    // the report's texts use, for example [frxDBDataset1."time_in"].
    mime->setData(
        DesignerPageView::kFieldMime,
        (item->data(0, DataSetRole).toString() + QLatin1Char('\n') + item->data(0, FieldRole).toString()).toUtf8());
    mime->setText(
        QStringLiteral("[%1.\"%2\"]").arg(item->data(0, DataSetRole).toString(), item->data(0, FieldRole).toString()));
    return mime;
}

QMimeData* DesignerDataTree::mimeData(const QList<QTreeWidgetItem*>& items) const {
    // Only the first item is dragged, which matches the tree's single selection.
    return items.isEmpty() ? nullptr : FieldMime(items.first());
}

// Only the field type is announced; the plain text set in FieldMime still travels with it.
QStringList DesignerDataTree::mimeTypes() const { return {QString::fromLatin1(DesignerPageView::kFieldMime)}; }
