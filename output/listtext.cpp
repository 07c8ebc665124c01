#include "listtext.h"

#include "passwordlist.h"

#include <cstring>

std::string ListText(const PasswordList& lines)
{
    const std::size_t count = lines.Count();
    std::string text(lines.ByteCount() + 2 * count, '\0');
    char* out = text.data();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view line = lines.At(i);
        std::memcpy(out, line.data(), line.size());
        out += line.size();
        *out++ = '\r';
        *out++ = '\n';
    }
    return text;
}

void WriteListText(const PasswordList& lines, const std::function<void(std::string_view)>& write)
{
    constexpr std::size_t PieceBytes = std::size_t{1} << 20;
    std::string piece;
    piece.reserve(PieceBytes);
    for (std::size_t i = 0; i < lines.Count(); ++i) {
        const std::string_view line = lines.At(i);
        if (!piece.empty() && piece.size() + line.size() + 2 > PieceBytes) {
            write(piece);
            piece.clear();
        }
        piece += line;
        piece += "\r\n";
    }
    if (!piece.empty())
        write(piece);
}
