/*
 * Decodes one byte through an iconv converter opened and closed within the call, so nothing is
 * kept between calls.
 */
#include "cp1251_system.h"

#include "failure.h"

#include <iconv.h>
#include <string>

namespace Cp1251 {

char16_t SystemDecodeByte(unsigned char byte)
{
    // Naming the byte order keeps iconv from writing a byte-order mark, which would take the
    // single unit's room.
    const iconv_t cd = iconv_open("UTF-16LE", "WINDOWS-1251");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw Failure(FailureKind::NoWindows1251Codec);
    char in = static_cast<char>(byte);
    char* inPointer = &in;
    size_t inLeft = 1;
    char16_t unit = 0;
    char* out = reinterpret_cast<char*>(&unit);
    size_t outLeft = sizeof unit;
    const bool decoded =
        iconv(cd, &inPointer, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) && outLeft == 0;
    iconv_close(cd);
    return decoded ? unit : u'\uFFFD';
}

} // namespace Cp1251
