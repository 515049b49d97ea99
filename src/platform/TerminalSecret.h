#pragma once

#include <QString>

namespace platform {

// Asks on the terminal and reads one line without showing what is typed. Returns false when
// standard input ends first. When standard input is not a terminal (a script piping the answer),
// the line is read as it comes.
bool ReadSecretLine(const QString& Prompt, QString& Line);

}  // namespace platform
