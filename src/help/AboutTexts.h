#pragma once

#include <QString>

// The About box's labels, with the build's version number as the package has it: "Version 4.0.0".
QString VersionLabelText();
QString BuildLabelText();
