/*
 * Reads a number field in one pass: spaces, sign, base prefix, then digits gathered into a 64-bit
 * magnitude whose sign is applied last. Text that breaks the form or the 32-bit range gives no
 * value, which ReadNumberField turns into the minimum.
 */
#include "numberfield.h"

namespace {

int DigitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int value = -1;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        value = u - u'A' + 10;
    // A hexadecimal letter is refused in base 10: "a" is worth 10, which is not below the base.
    return value < base ? value : -1;
}

} // namespace

std::optional<std::int32_t> ParseNumberField(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' &&
               (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // Empty text, a lone sign or a bare "0x" ends here, with no digit to read.
    if (i == text.size())
        return std::nullopt;

    constexpr std::int64_t limit = std::int64_t{1} << 31; // magnitude of INT32_MIN
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        // Checked after each digit, so the magnitude cannot overflow 64 bits however long the text
        // is.
        if (magnitude > limit)
            return std::nullopt;
    }
    // "-2147483648" reads, "2147483648" does not.
    if (!negative && magnitude == limit)
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::int32_t ReadNumberField(QStringView text, std::int32_t minimum)
{
    return ParseNumberField(text).value_or(minimum);
}
