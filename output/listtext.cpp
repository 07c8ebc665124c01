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
