#pragma once

#include <QString>

// A stored value (a message, a comment, a name) as a tool tip: shown as the text it is, never
// read as HTML, with its line breaks and blanks kept. An empty text gives no tool tip.
QString PlainTextToolTip(const QString& text);
