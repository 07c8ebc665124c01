#pragma once

#include <functional>
#include <QString>
#include <string_view>

// Takes the pieces of a text in order.
using TextSink = std::function<void(std::string_view)>;

// Writes bytes to path, replacing the file. The bytes go to a temporary file beside it that
// replaces the old one only once complete and on disk, so a failed write leaves the old file as it
// was and no temporary file behind. What the file is stays as it was: a pipe or a device, a file
// with other names (hard links), a file of another owner or group, and a file in a folder where
// nothing new can be made are written in place instead. A file created here is readable by its
// owner only: it holds passwords. Raises Failure on error, with the system's reason.
void SaveTextFile(const QString& path, std::string_view bytes);

// The same, for a text that `produce` hands to the sink piece by piece.
void SaveTextFile(const QString& path, const std::function<void(const TextSink&)>& produce);
