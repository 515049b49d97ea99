/*
 * Builds the About box's version and build labels, translating each text and filling in
 * ProgramVersionText.
 */
#include "help/AboutTexts.h"
#include "util/Translation.h"

#include <QLocale>

#include "updates/Maker.h"

QString VersionLabelText() { return TranslateText(QStringLiteral("Version %1")).arg(ProgramVersionText); }

// The same version text as the version label, under the word "Build".
QString BuildLabelText() { return TranslateText(QStringLiteral("Build %1")).arg(ProgramVersionText); }
