#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QHeaderView;

// Column widths of a grid in `section`, under one key per column that names the column (keys[i]
// for column i); a missing key keeps the column's current width. Saving leaves exactly the keys of
// the grid's columns in the section. Throws FileError.
void LoadGridColumnWidths(QHeaderView* header, const QStringList& keys, const QString& iniFileName,
                          const QString& section);
void SaveGridColumnWidths(const QHeaderView* header, const QStringList& keys, const QString& iniFileName,
                          const QString& section);
void SaveGridColumnWidths(const QList<int>& widths, const QStringList& keys, const QString& iniFileName,
                          const QString& section);
