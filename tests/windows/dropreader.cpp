// Reads the file list on the clipboard as any other Windows program would, in its own process
// and with its own ANSI code page: prints the code page, the first name as DragQueryFileW gives
// it (UTF-8) and whether that file opens, one a line.
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <windows.h>

// After windows.h, whose types it uses.
#include <shellapi.h>

int main()
{
    _setmode(_fileno(stdout), _O_BINARY);
    std::printf("%u\n", GetACP());
    // The system's own clipboard process may hold it open a moment after the copy, as another
    // program may: a reader tries again for a while.
    int tries = 0;
    while (!OpenClipboard(nullptr))
        if (++tries == 100)
            return 2;
        else
            Sleep(50);
    std::wstring name;
    if (HANDLE drop = GetClipboardData(CF_HDROP)) {
        const UINT length = DragQueryFileW(static_cast<HDROP>(drop), 0, nullptr, 0);
        name.resize(length + 1);
        name.resize(DragQueryFileW(static_cast<HDROP>(drop), 0, name.data(), length + 1));
    }
    CloseClipboard();
    std::string utf8(name.size() * 4, '\0');
    utf8.resize(static_cast<std::size_t>(
        WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), utf8.data(),
                            static_cast<int>(utf8.size()), nullptr, nullptr)));
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool opened = !name.empty() && file != INVALID_HANDLE_VALUE;
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    std::printf("%s\n%d\n", utf8.c_str(), opened ? 1 : 0);
    return 0;
}
