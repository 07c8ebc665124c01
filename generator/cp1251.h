#pragma once

#include <QString>
#include <string>
#include <string_view>

// The engine keeps every password, pool and list as Windows-1251 bytes, one byte per character,
// exactly as the files hold them. These functions are the only place where text crosses between
// that form and Qt's strings.
namespace Cp1251 {

// Raises Failure naming the first character that Windows-1251 cannot hold.
std::string Encode(QStringView text);
QString Decode(std::string_view bytes);
// The same into memory the caller provides, room for bytes.size() characters.
void Decode(std::string_view bytes, char16_t* out);

bool CanEncode(QChar c);
// The character at text[at] as the user should see it in a message: itself, whole even where it
// takes two UTF-16 units, and its code, as in "«😀» (U+1F600)"; a character that is not
// printable (a control, a direction override) by its code alone, "U+202E".
QString Describe(QStringView text, qsizetype at);
// Drops every character that Windows-1251 cannot hold.
QString KeepEncodable(QStringView text);

// What a typed or pasted own set means: composed (NFC), since a pasted "е" + U+0308 is the one
// letter "ё" that Windows-1251 has.
QString Composed(QStringView text);
// A character below U+0020, or U+007F: drawn into a password, it would break the
// one-password-per-line list.
bool IsControl(QChar c);
// What of a text can be a password character: within Windows-1251, and no control character.
QString KeepPasswordCharacters(QStringView text);

} // namespace Cp1251
