#include "filedrop.h"

#include <QtEndian>

namespace {

constexpr quint32 FileListOffset = 20;
constexpr qsizetype WideFlagOffset = 16;

} // namespace

QByteArray FileDropBlock(const QString& fileName)
{
    // The name's terminator and the list's, each a zero UTF-16 unit.
    const qsizetype nameBytes = fileName.size() * 2;
    QByteArray block(FileListOffset + nameBytes + 4, '\0');
    qToLittleEndian<quint32>(FileListOffset, block.data());
    qToLittleEndian<quint32>(1, block.data() + WideFlagOffset);
    qToLittleEndian<char16_t>(fileName.utf16(), fileName.size(), block.data() + FileListOffset);
    return block;
}
