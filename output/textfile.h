#pragma once

#include <QString>
#include <string_view>

// Writes bytes to path, replacing the file. The bytes go to a temporary file that replaces the
// old one only once complete, so a failed write leaves the old file as it was. A file created here
// is readable by its owner only: it holds passwords. Raises Failure on error.
void SaveTextFile(const QString& path, std::string_view bytes);
