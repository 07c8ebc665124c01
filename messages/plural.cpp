#include "plural.h"

QString Counted(std::int64_t count, const char* one, const char* few, const char* many)
{
    const std::uint64_t n =
        count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
    const std::uint64_t lastTwo = n % 100;
    const std::uint64_t last = n % 10;
    const char* noun = many;
    if (lastTwo < 11 || lastTwo > 14) {
        if (last == 1)
            noun = one;
        else if (last >= 2 && last <= 4)
            noun = few;
    }
    return QString::number(count) + QLatin1Char(' ') + QString::fromUtf8(noun);
}
