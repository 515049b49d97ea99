#pragma once

#include <QString>

namespace platform {

// Whether this process may write Path (a file, or a folder: make files in it), judged by the
// system with the process's own rights. A missing path cannot be written.
bool MayWrite(const QString& Path);

}  // namespace platform
