#pragma once

#include <QString>

// The one place where a failure of the system becomes a failure of the program, so that the
// window's save, the list window's save and anything else that writes files report the same.

// The system's own words for error code err (an errno value on POSIX systems, a GetLastError value
// on Windows), in the user's language where the system has them, without a closing full stop.
QString SystemReason(int err);

// "Cannot create file "<full path>". <reason>": a file that could not be created or opened.
[[noreturn]] void RaiseCannotCreateFile(const QString& path, int err);

// A write that failed after the file was opened.
[[noreturn]] void RaiseStreamWriteError();
