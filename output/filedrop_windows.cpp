#include "filedrop.h"

#include "cp1251.h"
#include "failure.h"

#include <cstring>
#include <QDir>
#include <windows.h>

void CopyFileToClipboard(const QString& fileName)
{
    // Explorer reads the names of a narrow list in the system's code page, which for the users of
    // this program is Windows-1251.
    const QByteArray block = FileDropBlock(Cp1251::Encode(QDir::toNativeSeparators(fileName)));
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE,
                                 static_cast<SIZE_T>(block.size()));
    if (!memory)
        throw Failure("Could not allocate memory.");
    std::memcpy(GlobalLock(memory), block.constData(), static_cast<std::size_t>(block.size()));
    GlobalUnlock(memory);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(memory);
        throw Failure("Cannot open clipboard");
    }
    EmptyClipboard();
    // Once placed, the block belongs to the clipboard.
    const bool placed = SetClipboardData(CF_HDROP, memory) != nullptr;
    CloseClipboard();
    if (!placed) {
        GlobalFree(memory);
        throw Failure("Cannot open clipboard");
    }
}
