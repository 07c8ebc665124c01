#pragma once

#include <QString>

// Whether a file called `name` can be made in `folder` (an existing folder) as far as the length
// of the name goes: the file system's limit is in bytes on POSIX systems, in UTF-16 units on
// Windows.
bool NameFitsFolder(const QString& folder, const QString& name);
