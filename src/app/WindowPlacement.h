#pragma once

#include <QString>

class QWidget;

// Puts a window where the user file says (section = the window's objectName). "Maximized" wins
// over the four numbers; a window that would lie on no screen is centred on the primary screen.
// Throws FileError when the file cannot be read.
void RestoreWindowPlacement(QWidget* window, const QString& iniFileName);

// Writes the window's bounds and whether it is maximized into the user file. Throws FileError.
void SaveWindowPlacement(QWidget* window, const QString& iniFileName);
