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
    static const std::array<CharacterSet, BuiltinSetCount> sets = {{
        {"CheckBox1", "Цифры", "Label1", "0..9", FromUtf8("19283746504378192560"), true},
        {"CheckBox2", "Строчные", "Label2", "a..z", FromUtf8("abcdefghijklmnopqastuvwxyz"), true},
        {"CheckBox3", "Прописные", "Label3", "A..Z", FromUtf8("ABCDEFGHIJKLMNOPQASTUVWXYZ"), true},
        {"CheckBox4", "Символы", "Label4", "!?;-", FromUtf8(R"(!@#$%^&*()_+|\=-<>.,/?'; :"][}{)"),
         true},
        {"CheckBox5", "Строчные", "Label5", "а..я", FromUtf8("абвгдеёжзийклмнопрстуфхцчшщъыьэюя"),
         false},
        {"CheckBox6", "Прописные", "Label6", "А..Я", FromUtf8("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"),
         false},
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
