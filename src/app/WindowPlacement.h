#pragma once

#include <QString>

class QHeaderView;
class QWidget;

// Puts a window where the user file says (section = the window's objectName). "Maximized" wins
// over the four numbers; a window that would lie on no screen is centred on the primary screen.
// Throws FileError when the file cannot be read.
void RestoreWindowPlacement(QWidget* window, const QString& iniFileName);

// Writes the window's bounds and whether it is maximized into the user file. Throws FileError.
void SaveWindowPlacement(QWidget* window, const QString& iniFileName);

// Column widths of a grid, one "Col<index>" key per column in `section`; a missing key keeps the
// column's current width. Throws FileError.
void LoadGridColumnWidths(QHeaderView* header, const QString& iniFileName, const QString& section);
void SaveGridColumnWidths(const QHeaderView* header, const QString& iniFileName, const QString& section);
