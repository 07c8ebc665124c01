#pragma once

// The one step of the Windows-1251 codec that differs between systems: the system's own converter,
// asked once per byte to fill the tables both directions use.
namespace Cp1251 {

// What the byte means in Windows-1251, or U+FFFD where the code page leaves it undefined.
char16_t SystemDecodeByte(unsigned char byte);

} // namespace Cp1251
