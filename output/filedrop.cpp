#include "filedrop.h"

#include "failure.h"

#include <cstring>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QtEndian>
#include <QUrl>

#ifdef Q_OS_WIN
#include "cp1251.h"
#include <windows.h>
#endif

namespace {

constexpr quint32 FileListOffset = 20;

#ifdef Q_OS_WIN
void PlaceFileDrop(const QString& fileName)
{
    const QByteArray block = FileDropBlock(Cp1251::Encode(fileName));
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, block.size());
    if (!memory)
        throw Failure("Could not allocate memory.");
    std::memcpy(GlobalLock(memory), block.constData(), block.size());
    GlobalUnlock(memory);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(memory);
        throw Failure("Cannot open clipboard");
    }
    EmptyClipboard();
    // From here the block belongs to the clipboard.
    if (!SetClipboardData(CF_HDROP, memory))
        GlobalFree(memory);
    CloseClipboard();
}
#endif

} // namespace

QByteArray FileDropBlock(std::string_view fileName)
{
    QByteArray block(static_cast<qsizetype>(FileListOffset + fileName.size() + 2), '\0');
    qToLittleEndian<quint32>(FileListOffset, block.data());
    std::memcpy(block.data() + FileListOffset, fileName.data(), fileName.size());
    return block;
}

void CopyFileToClipboard(const QString& fileName)
{
#ifdef Q_OS_WIN
    PlaceFileDrop(fileName);
#else
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw Failure("Cannot open clipboard");
    const QUrl url = QUrl::fromLocalFile(fileName);
    auto* data = new QMimeData;
    data->setUrls({url});
    // GNOME's and the GTK-based file managers' own format: without it they paste the name.
    data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
    clipboard->setMimeData(data);
#endif
}
