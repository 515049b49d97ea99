#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The program the desktop opens files with this extension (".txt") with; empty when none.
QString defaultProgramForExtension(const QString& extension);

// The program of a desktop entry's Exec line (its first word, quotes removed); empty when none.
QString programFromDesktopEntry(const QString& desktopEntryText);

// The program file that FileName names (a path to an executable, or a program name found on the
// search path); empty when FileName is a document, a folder or nothing that exists.
QString resolveProgram(const QString& fileName);

// The command that opens a text file in the user's own editor: $VISUAL, else $EDITOR (either may
// carry arguments), run in a terminal because such editors work in one (x-terminal-emulator, else
// xterm); else the desktop's default program for text files. Empty when there is none.
QStringList textEditorCommand(const QString& fileName);

}  // namespace platform
