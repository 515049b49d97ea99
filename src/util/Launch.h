#pragma once

#include <QString>

// Opens a document, folder or address with its default program, or starts a program. On failure
// shows "Could not launch " + FileName (caption "Launch Error") and returns false.
bool LaunchFile(const QString& FileName);

// Starts the program FileName with Params as its one argument (no shell, no splitting), or with
// no argument when Params is empty; the same failure message as LaunchFile.
bool LaunchFileWithParams(const QString& FileName, const QString& Params);

// Opens an internet or "mailto:" address. With Ask, asks "Connect to the Internet now?" first and
// does nothing unless the answer is Yes. True only when the desktop opened the address.
bool OpenInternetAddress(const QString& Address, bool Ask);

// The program the desktop uses to open files with this extension (".txt"); empty when none.
QString GetOpenCommand(const QString& Extension);
