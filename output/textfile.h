#pragma once

#include <functional>
#include <QString>
#include <string_view>

// Takes the pieces of a text in order.
using TextSink = std::function<void(std::string_view)>;

// Writes bytes to path, replacing the file. The bytes go to a temporary file that replaces the
// old one only once complete, so a failed write leaves the old file as it was. A file created here
// is readable by its owner only: it holds passwords. Raises Failure on error.
void SaveTextFile(const QString& path, std::string_view bytes);

// The same, for a text that `produce` hands to the sink piece by piece.
void SaveTextFile(const QString& path, const std::function<void(const TextSink&)>& produce);
