#include "filedrop.h"

#include "failure.h"

#include <cstring>
#include <QDir>
#include <windows.h>

void CopyFileToClipboard(const QString& fileName, quintptr window)
{
    const QByteArray block = FileDropBlock(QDir::toNativeSeparators(fileName));
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE,
                                 static_cast<SIZE_T>(block.size()));
    if (!memory)
        throw Failure(FailureKind::ClipboardOutOfMemory);
    void* bytes = GlobalLock(memory);
    if (!bytes) {
        GlobalFree(memory);
        throw Failure(FailureKind::ClipboardOutOfMemory);
    }
    std::memcpy(bytes, block.constData(), static_cast<std::size_t>(block.size()));
    GlobalUnlock(memory);
    // With no owner, EmptyClipboard would leave the clipboard ownerless and SetClipboardData fail,
    // as Windows documents (Wine lets it pass).
    if (!OpenClipboard(reinterpret_cast<HWND>(window))) {
        GlobalFree(memory);
        throw Failure(FailureKind::CannotOpenClipboard);
    }
    EmptyClipboard();
    // Once placed, the block belongs to the clipboard.
    const bool placed = SetClipboardData(CF_HDROP, memory) != nullptr;
    CloseClipboard();
    if (!placed) {
        GlobalFree(memory);
        throw Failure(FailureKind::CannotOpenClipboard);
    }
}
