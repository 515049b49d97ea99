#pragma once

#include <QString>

// The running version, as the update check compares it and the About box shows it.
constexpr double ProgramVersion = 4.0;

// The maker's addresses.
inline const QString MakerWebAddress = QStringLiteral("https://www.quorvane.com/");
inline const QString MakerWebCaption = QStringLiteral("www.quorvane.com");
inline const QString ProductPageAddress = QStringLiteral("https://www.quorvane.com/presenzo/");
inline const QString VideoPageAddress = QStringLiteral("https://www.quorvane.com/presenzo/video/");
inline const QString SupportMailAddress = QStringLiteral("support@quorvane.com");
