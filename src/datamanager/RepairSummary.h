#pragma once

#include <QString>

#include "data/Maintenance.h"

// What the repair found and did, for the user: damage found or none, a rebuild, and the file's size
// before and after ("No damage found; the file was compacted from 3.2 MB to 2.9 MB.").
QString RepairSummary(const RepairReport& Report);
