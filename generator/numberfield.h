#pragma once

#include <cstdint>
#include <optional>
#include <QStringView>

// A number field's text as a 32-bit integer: leading spaces, an optional sign, then decimal
// digits, or hexadecimal ones after "$", "x", "X", "0x" or "0X". Nothing may follow the digits.
std::optional<std::int32_t> ParseNumberField(QStringView text);

// What a number field holds: its text read as above, or its minimum when the text does not read.
std::int32_t ReadNumberField(QStringView text, std::int32_t minimum);
