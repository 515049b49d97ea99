#pragma once

#include <QString>

namespace platform {

// The program the desktop opens files with this extension (".txt") with; empty when none.
QString defaultProgramForExtension(const QString& extension);

// The program of a desktop entry's Exec line (its first word, quotes removed); empty when none.
QString programFromDesktopEntry(const QString& desktopEntryText);

// The program file that FileName names (a path to an executable, or a program name found on the
// search path); empty when FileName is a document, a folder or nothing that exists.
QString resolveProgram(const QString& fileName);

}  // namespace platform
