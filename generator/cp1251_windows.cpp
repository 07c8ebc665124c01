#include "cp1251_system.h"

#include <windows.h>

namespace Cp1251 {

char16_t SystemDecodeByte(unsigned char byte)
{
    const char in = static_cast<char>(byte);
    wchar_t unit = 0;
    if (MultiByteToWideChar(1251, MB_ERR_INVALID_CHARS, &in, 1, &unit, 1) != 1)
        return u'\uFFFD';
    // Windows passes the byte the code page leaves undefined through as the C1 control of the same
    // number; iconv refuses it. Both read it as undefined, so a file decodes alike on both.
    if (unit >= 0x80 && unit <= 0x9F)
        return u'\uFFFD';
    return static_cast<char16_t>(unit);
}

} // namespace Cp1251
