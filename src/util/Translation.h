#pragma once

#include <QString>

// The program's texts in the office's language. A message text is looked up by its English text
// (the language file's [Messages] section) through the translators the application has installed;
// without one, or without a translation, the English text stands. Parts that vary (a file name, a
// number) go in after translation, as %1, %2: TranslateText("%1 is not a valid path.").arg(path).
QString TranslateText(const QString& text);

// The context every program text is translated in (tr() of any class reaches the same entries).
inline constexpr const char* TranslationContext = "Presenzo";
