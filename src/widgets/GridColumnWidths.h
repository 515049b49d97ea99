#pragma once

#include <QString>

class QHeaderView;

// Column widths of a grid, one "Col<index>" key per column in `section`; a missing key keeps the
// column's current width. Throws FileError.
void LoadGridColumnWidths(QHeaderView* header, const QString& iniFileName, const QString& section);
void SaveGridColumnWidths(const QHeaderView* header, const QString& iniFileName, const QString& section);
