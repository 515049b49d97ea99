#pragma once

// The settings tests write their files with the shared helpers.
#include "TestFiles.h"
