#pragma once

#include <QString>

// The About box's labels, written in the default locale's format: "Version 4.00", "Build 4.000".
QString VersionLabelText();
QString BuildLabelText();
