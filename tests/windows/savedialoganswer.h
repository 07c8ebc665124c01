#pragma once

#include <QDir>
#include <QStringList>
#include <QTimer>
#include <windows.h>

// What the save dialog showed when it opened.
struct ShownSaveDialog
{
    QStringList Filters;
    int Filter = -1;
    QString Name; // the file's name, without its folder
};

namespace savedialoganswer {

// The dialog's controls, by the identifiers Windows' common dialogs give them.
constexpr int FileNameBox = 1152;
constexpr int FileTypeBox = 1136;

// The dialog this thread shows, or null.
inline HWND ShownDialog()
{
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM out) -> BOOL {
            wchar_t name[16] = {};
            GetClassNameW(window, name, 16);
            if (!IsWindowVisible(window) || wcscmp(name, L"#32770") != 0)
                return TRUE;
            *reinterpret_cast<HWND*>(out) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

inline ShownSaveDialog Read(HWND dialog)
{
    ShownSaveDialog shown;
    const HWND types = GetDlgItem(dialog, FileTypeBox);
    const auto count = SendMessageW(types, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        std::wstring text(static_cast<std::size_t>(SendMessageW(types, CB_GETLBTEXTLEN, i, 0)) + 1,
                          L'\0');
        SendMessageW(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        shown.Filters << QString::fromWCharArray(text.c_str());
    }
    shown.Filter = static_cast<int>(SendMessageW(types, CB_GETCURSEL, 0, 0));
    wchar_t name[MAX_PATH * 4] = {};
    GetDlgItemTextW(dialog, FileNameBox, name, MAX_PATH * 4);
    shown.Name = QString::fromWCharArray(name);
    return shown;
}

} // namespace savedialoganswer

// Answers the program's next save dialog, Windows' own here, through its controls once it is
// shown: records what it shows, picks file type `filter` (-1: leaves it), types `name` and
// saves; an empty name cancels. A dialog still open a few seconds later is cancelled, so a failed
// answer ends the test rather than hanging it.
inline void AnswerSaveDialog(const QString& name, int filter = -1, ShownSaveDialog* shown = nullptr)
{
    using namespace savedialoganswer;
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [=] {
        const HWND dialog = ShownDialog();
        if (!dialog)
            return;
        timer->deleteLater();
        if (shown)
            *shown = Read(dialog);
        if (filter >= 0) {
            const HWND types = GetDlgItem(dialog, FileTypeBox);
            SendMessageW(types, CB_SETCURSEL, static_cast<WPARAM>(filter), 0);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(FileTypeBox, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(types));
        }
        SetDlgItemTextW(dialog, FileNameBox, QDir::toNativeSeparators(name).toStdWString().c_str());
        const int button = name.isEmpty() ? IDCANCEL : IDOK;
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
        QTimer::singleShot(5000, [dialog] {
            if (IsWindow(dialog))
                PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        });
    });
    timer->start(20);
}
