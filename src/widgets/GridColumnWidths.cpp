#include "widgets/GridColumnWidths.h"

#include <QHeaderView>

#include "settings/WindowSettings.h"

void LoadGridColumnWidths(QHeaderView* header, const QString& iniFileName, const QString& section) {
    QList<int> current;
    for (int column = 0; column < header->count(); ++column) current << header->sectionSize(column);
    const QList<int> widths = ReadColumnWidths(iniFileName, section, current);
    for (int column = 0; column < widths.size(); ++column) header->resizeSection(column, widths[column]);
}

void SaveGridColumnWidths(const QHeaderView* header, const QString& iniFileName, const QString& section) {
    QList<int> widths;
    for (int column = 0; column < header->count(); ++column) widths << header->sectionSize(column);
    WriteColumnWidths(iniFileName, section, widths);
}
