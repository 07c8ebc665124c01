#include "filedrop.h"

#include <cstring>
#include <QtEndian>

namespace {

constexpr quint32 FileListOffset = 20;

} // namespace

QByteArray FileDropBlock(std::string_view fileName)
{
    QByteArray block(static_cast<qsizetype>(FileListOffset + fileName.size() + 2), '\0');
    qToLittleEndian<quint32>(FileListOffset, block.data());
    std::memcpy(block.data() + FileListOffset, fileName.data(), fileName.size());
    return block;
}
