#pragma once

#include <QString>

#include "util/TextFiles.h"

// A page template as read from the data folder: its whole text and the encoding it was stored in.
struct PageTemplate {
    QString text;
    TextEncoding encoding = TextEncoding::Local8Bit;
};

// Reads a template; throws FileError when it exists but cannot be read.
PageTemplate ReadPageTemplate(const QString& fileName);

// Replaces the first occurrence of placeholder (matched exactly, letter case included) with value.
QString ReplaceFirst(const QString& text, const QString& placeholder, const QString& value);

// Writes a page in the given encoding with every line ended by CR LF. The page is written beside
// its final name and then renamed over it, so a browser or web server never reads half a page and
// workstations writing the same page at once never mix their texts. Throws FileError.
void WritePageAtomically(const QString& fileName, const QString& page, TextEncoding encoding);
