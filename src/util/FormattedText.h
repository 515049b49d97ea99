#pragma once

#include "util/Prompts.h"

namespace mb {
// A message-box flag: the text is the program's own formatted text (rich text). Every other text is
// shown as plain text, so that a value from a file, a database row or a server never formats or
// links anything.
constexpr int MB_FORMATTED = 0x10000;
}  // namespace mb
