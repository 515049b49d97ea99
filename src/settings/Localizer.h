#pragma once

#include <QString>

// The form translator. The settings point it at the language file of the chosen language; forms
// that translate themselves read their texts from that file.
class TLocalizer {
public:
    TLocalizer();
    ~TLocalizer();

    QString LanguageFile;
};
