#pragma once

#include <cstdio>
#include <filesystem>
#include <QByteArray>
#include <QList>
#include <QString>
#include <string_view>

// What trelvix-gen needs of the system's console and process: one file per system.

// Readies the console for the program's UTF-8 output (Windows' consoles take the OEM code page
// otherwise) and returns the arguments after the program's name: on POSIX systems the bytes as
// given, UTF-8 or not; on Windows the wide command line in UTF-8, so that a name outside the ANSI
// code page arrives whole.
QList<QByteArray> StartConsole(int argc, char** argv);

// Asks to be told of Ctrl+C and of the requests to end (and, on POSIX systems, makes a closed pipe
// and a file size limit show up as failed writes rather than kill the process).
void CatchSignals();
// The signal that asked the run to end, or 0.
int PendingSignal();
// Ends the process as that signal would have, as the shell expects, once no half file is left.
[[noreturn]] void EndBySignal(int signal);

bool IsTerminal(std::FILE* stream);

// Writes a message, the help or the progress line whole, so that no reader sees a character cut
// in two: a console takes it in one call in UTF-16, anything else in one write in UTF-8. Returns
// whether all of it went out.
bool Print(std::FILE* stream, const QString& text);

// Whether passwords asked to be written to the name go nowhere: Windows' NUL, which a Windows user
// gives where a POSIX one gives /dev/null. (POSIX systems' null device is a file like any other.)
bool IsNullDevice(const std::filesystem::path& name);

enum class WriteOutcome
{
    Written,
    Interrupted, // a signal asked the run to end
    Closed,      // the reader went away: not an error, the output simply ends
    Failed,
};
// Writes all the bytes to standard output unchanged, with no translation of line ends.
WriteOutcome WriteStandardOutput(std::string_view bytes);
