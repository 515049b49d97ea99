#include "help/AboutTexts.h"

#include <QLocale>

#include "updates/Maker.h"

QString VersionLabelText() { return QStringLiteral("Version ") + QLocale().toString(ProgramVersion, 'f', 2); }

QString BuildLabelText() { return QStringLiteral("Build ") + QLocale().toString(ProgramVersion, 'f', 3); }
