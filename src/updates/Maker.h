#pragma once

#include <QString>

#include "updates/Version.h"

// The running version, as the update check compares it (its major number) and the About box shows
// it; the package carries the same number.
constexpr double ProgramVersion = PRESENZO_VERSION_MAJOR + PRESENZO_VERSION_MINOR / 10.0;
inline const QString ProgramVersionText = QStringLiteral(PRESENZO_VERSION);

// The maker's addresses.
inline const QString MakerWebAddress = QStringLiteral("https://www.quorvane.com/");
inline const QString MakerWebCaption = QStringLiteral("www.quorvane.com");
inline const QString ProductPageAddress = QStringLiteral("https://www.quorvane.com/presenzo/");
inline const QString VideoPageAddress = QStringLiteral("https://www.quorvane.com/presenzo/video/");
inline const QString SupportMailAddress = QStringLiteral("support@quorvane.com");
