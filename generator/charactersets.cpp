/*
 * Holds the built-in sets and the custom presets as tables built on first use and returned by
 * reference. The alphabets pass through Cp1251::Encode while their table is built, whereas the
 * presets stay UTF-8 literals.
 */
#include "charactersets.h"

#include "cp1251.h"

namespace {

std::string FromUtf8(const char* text)
{
    return Cp1251::Encode(QString::fromUtf8(text));
}

} // namespace

const std::array<CharacterSet, BuiltinSetCount>& BuiltinSets()
{
    // Each digit stands twice, 20 slots for 10 digits, so in a pool shared with letters a digit is
    // twice as likely as a letter listed once.
    static const std::array<CharacterSet, BuiltinSetCount> sets = {{
        {"Цифры", "0..9", FromUtf8("19283746504378192560"), true},
        {"Строчные", "a..z", FromUtf8("abcdefghijklmnopqastuvwxyz"), true},
        {"Прописные", "A..Z", FromUtf8("ABCDEFGHIJKLMNOPQASTUVWXYZ"), true},
        {"Символы", "!?;-", FromUtf8(R"(!@#$%^&*()_+|\=-<>.,/?'; :"][}{)"), true},
        {"Строчные", "а..я", FromUtf8("абвгдеёжзийклмнопрстуфхцчшщъыьэюя"), false},
        {"Прописные", "А..Я", FromUtf8("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"), false},
    }};
    return sets;
}

const std::array<const char*, CustomPresetCount>& CustomPresets()
{
    static const std::array<const char*, CustomPresetCount> presets = {
        "1234567890",
        "abcdefghijklmnopqastuvwxyz",
        "ABCDEFGHIJKLMNOPQASTUVWXYZ",
        R"(!@#$%^&*()_+|\=-<>.,/?''; :"][}{)",
        "абвгдеёжзийклмнопрстуфхцчшщъыьэюя",
        "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ",
    };
    return presets;
}
