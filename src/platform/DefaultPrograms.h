#pragma once

#include <QString>

namespace platform {

// The program the desktop opens files with this extension (".txt") with; empty when none.
QString defaultProgramForExtension(const QString& extension);

// The program of a desktop entry's Exec line (its first word, quotes removed); empty when none.
QString programFromDesktopEntry(const QString& desktopEntryText);

}  // namespace platform
