#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A window's placement as the user file keeps it, in section = the window's name ("Form1").
struct WindowPlacement {
    int Height = 0;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    bool Maximized = false;
};

// Each of "Height", "Left", "Top", "Width" and "Maximized" that the file lacks (or that is no
// number) keeps its value from `current`. Throws FileError when the file cannot be read.
WindowPlacement ReadWindowPlacement(const QString& fileName, const QString& section, const WindowPlacement& current);

// Writes the five keys (Maximized as 1 or 0) and the whole file. Throws FileError.
void WriteWindowPlacement(const QString& fileName, const QString& section, const WindowPlacement& placement);

// Grid column widths, one key per column naming the column (keys[i] for column i), so that a width
// follows its column when columns come or go. A missing key keeps the width in `current`; the
// result has as many columns as `keys`. A section written by index ("Col0", "Col1", ...) for
// exactly as many columns, with none of these keys, is read by position. Throws FileError when
// unreadable.
QList<int> ReadColumnWidths(const QString& fileName, const QString& section, const QStringList& keys,
                            const QList<int>& current);

// Leaves the section holding exactly one key per column with its width (keys of columns that no
// longer exist go) and writes the whole file. Throws FileError.
void WriteColumnWidths(const QString& fileName, const QString& section, const QStringList& keys,
                       const QList<int>& widths);
