#pragma once

#include <QList>
#include <QString>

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

// Grid column widths under "Col" + column index from 0. A missing key keeps the width in
// `current`; the result has as many columns as `current`. Throws FileError when unreadable.
QList<int> ReadColumnWidths(const QString& fileName, const QString& section, const QList<int>& current);

// Writes one "Col<i>" key per width and the whole file. Throws FileError.
void WriteColumnWidths(const QString& fileName, const QString& section, const QList<int>& widths);
