#pragma once

#include <QString>

namespace platform {

// A folder under Parent for this user's temporary files that nobody else may enter, list or
// replace. Parent/Name is used when it is free (it is made with mode 0700) or is already such a
// folder: a real folder, not a link, of this user, closed to everyone else. Anything else there
// is left alone and a new folder with a random name is made instead. Empty when nothing could be
// made. No trailing separator.
QString PrivateFolderUnder(const QString& Parent, const QString& Name);

// Whether Path is a folder that only this user may use, as above.
bool IsPrivateFolder(const QString& Path);

}  // namespace platform
