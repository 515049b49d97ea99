/*
 * Copies header section sizes to and from a settings file, one key per column, matched by position
 * and limited to columns that both the header and the key list have.
 */
#include "widgets/GridColumnWidths.h"

#include <QHeaderView>

#include "settings/WindowSettings.h"

namespace {
QList<int> sectionSizes(const QHeaderView* header, qsizetype count) {
    QList<int> widths;
    for (int column = 0; column < count && column < header->count(); ++column) widths << header->sectionSize(column);
    return widths;
}
}  // namespace

void LoadGridColumnWidths(QHeaderView* header, const QStringList& keys, const QString& iniFileName,
                          const QString& section) {
    const QList<int> current = sectionSizes(header, keys.size());
    // The current sizes go in with the keys, and the header is resized to the widths that come
    // back.
    const QList<int> widths = ReadColumnWidths(iniFileName, section, keys.mid(0, current.size()), current);
    for (int column = 0; column < widths.size(); ++column) header->resizeSection(column, widths[column]);
}

void SaveGridColumnWidths(const QHeaderView* header, const QStringList& keys, const QString& iniFileName,
                          const QString& section) {
    SaveGridColumnWidths(sectionSizes(header, keys.size()), keys, iniFileName, section);
}

void SaveGridColumnWidths(const QList<int>& widths, const QStringList& keys, const QString& iniFileName,
                          const QString& section) {
    const QList<int> saved = widths.mid(0, keys.size());
    // Both lists are cut to the shorter length, so every width has its own key.
    WriteColumnWidths(iniFileName, section, keys.mid(0, saved.size()), saved);
}
