#pragma once

#include "savewait.h"

#include <filesystem>
#include <functional>
#include <QFile>
#include <QString>
#include <string_view>

// Takes the pieces of a text in order.
using TextSink = std::function<void(std::string_view)>;

// Writes bytes to path, replacing the file. The name means what the system makes of it (a link
// followed by "..", say, leads where the shell's `>` would write), and on Linux it is bytes that
// need not be UTF-8.
//
// The bytes go to an unnamed temporary file in the target's folder that takes the target's place
// only once complete and on disk, so a failed or interrupted write leaves the old file as it was
// and nothing behind. What the file is stays as it was: owner, group, permissions, ACL and
// extended attributes are carried over, and through a link it is the file the link names that is
// replaced (made, for a link to a file that does not exist yet). A pipe or a device is written as
// a stream. A file that cannot be replaced without changing what it is (one with other names, one
// whose owner or attributes the replacement could not keep, one in a folder where nothing new can
// be made) is written in place, but only after the whole text has been made and the room for it
// reserved, so that a failure or an interruption before that leaves it whole. A file created here
// is readable by its owner only: it holds passwords. Raises Failure on error, with the system's
// reason.
void SaveTextFile(const std::filesystem::path& path, std::string_view bytes);

// The same, for a text that `produce` hands to the sink piece by piece.
void SaveTextFile(const std::filesystem::path& path,
                  const std::function<void(const TextSink&)>& produce);

// A name as the window's dialogs and the tests give it.
inline void SaveTextFile(const QString& path, std::string_view bytes)
{
    SaveTextFile(QFile(path).filesystemFileName(), bytes);
}

inline void SaveTextFile(const QString& path, const std::function<void(const TextSink&)>& produce)
{
    SaveTextFile(QFile(path).filesystemFileName(), produce);
}
