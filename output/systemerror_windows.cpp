#include "systemerror.h"

#include <windows.h>

QString SystemReason(int err)
{
    wchar_t* text = nullptr;
    // Language 0: the user's language, else the system's, else English.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(err), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString reason = length ? QString::fromWCharArray(text, static_cast<qsizetype>(length))
                            : QStringLiteral("Ошибка %1").arg(err);
    LocalFree(text);
    // Windows ends its messages with a full stop and a line break; the error box adds its own stop.
    reason = reason.trimmed();
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason;
}
