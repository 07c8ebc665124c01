#include "console.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <io.h>
#include <string>
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

namespace {

std::atomic<int> g_signal{0};

// Runs on a thread of its own that the system starts; the run sees the flag at its next password.
BOOL WINAPI OnControl(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        g_signal = SIGINT;
        return TRUE;
    case CTRL_CLOSE_EVENT:
        g_signal = SIGTERM;
        // The process ends when this returns: give the run a moment to remove its file.
        Sleep(2000);
        return TRUE;
    default:
        return FALSE;
    }
}

// The console's output code page as the program found it, put back on every way out.
UINT g_codePage = 0;

void RestoreCodePage()
{
    if (g_codePage != 0)
        SetConsoleOutputCP(g_codePage);
}

} // namespace

QList<QByteArray> StartConsole(int, char**)
{
    g_codePage = GetConsoleOutputCP(); // 0 without a console
    if (g_codePage != 0) {
        SetConsoleOutputCP(CP_UTF8);
        std::atexit(RestoreCodePage);
    }
    QList<QByteArray> arguments;
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; i < count; ++i)
        arguments << QString::fromWCharArray(words[i]).toUtf8();
    LocalFree(words);
    return arguments;
}

void CatchSignals()
{
    SetConsoleCtrlHandler(OnControl, TRUE);
}

int PendingSignal()
{
    return g_signal;
}

void EndBySignal(int)
{
    RestoreCodePage();
    // What cmd.exe and PowerShell report for a program ended by Ctrl+C.
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

bool IsTerminal(std::FILE* stream)
{
    // _isatty is true for any character device, NUL among them; only a console has a mode.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

bool Print(std::FILE* stream, const QString& text)
{
    std::fflush(stream); // anything the C library still holds goes first
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        // A console decodes each write of UTF-8 by itself, so that a character written in pieces
        // (as the C library writes to a console, a byte at a time) comes out as two wrong ones.
        // In UTF-16 it needs no code page at all.
        const std::wstring wide = text.toStdWString();
        std::wstring_view left(wide);
        while (!left.empty()) {
            DWORD written = 0;
            if (!WriteConsoleW(handle, left.data(), static_cast<DWORD>(left.size()), &written,
                               nullptr) ||
                written == 0)
                return false;
            left.remove_prefix(written);
        }
        return true;
    }
    // A file or a pipe gets the lines as the C library's text mode wrote them, with CR LF, but in
    // one write, so that a reader taking them as they come never holds half a character.
    QString lines = text;
    lines.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const QByteArray bytes = lines.toUtf8();
    std::string_view left(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    while (!left.empty()) {
        DWORD written = 0;
        if (!WriteFile(handle, left.data(), static_cast<DWORD>(left.size()), &written, nullptr) ||
            written == 0)
            return false;
        left.remove_prefix(written);
    }
    return true;
}

bool IsNullDevice(const std::filesystem::path& name)
{
    // As Windows documents its reserved names: NUL in any folder, and with any extension
    // ("nul.txt"), is the device; the spaces and dots a name ends in do not count.
    QString base =
        QString::fromStdWString(name.filename().wstring()).section(QLatin1Char('.'), 0, 0);
    while (base.endsWith(QLatin1Char(' ')))
        base.chop(1);
    return base.compare(QLatin1String("NUL"), Qt::CaseInsensitive) == 0;
}

WriteOutcome WriteStandardOutput(std::string_view bytes)
{
    // Straight to the handle, past the C library's text mode, which would turn LF into CR LF.
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(out, bytes.data(), chunk, &written, nullptr)) {
            const DWORD err = GetLastError();
            if (err == ERROR_BROKEN_PIPE || err == ERROR_NO_DATA)
                return WriteOutcome::Closed;
            return g_signal != 0 ? WriteOutcome::Interrupted : WriteOutcome::Failed;
        }
        bytes.remove_prefix(written);
    }
    return WriteOutcome::Written;
}
