#pragma once

#include <cstdint>
#include <string>

// The inputs of one password, read from the main window immediately before it is made.
struct GenerationSettings
{
    bool UseDigits = true;
    bool UseLatinLower = true;
    bool UseLatinUpper = true;
    bool UseSymbols = true;
    bool UseCyrillicLower = false;
    bool UseCyrillicUpper = false;
    bool UseCustom = false;
    std::string CustomText; // Windows-1251
    // Taken out of every set, the own set included. Windows-1251.
    std::string ExcludedText;
    // Drops characters that a reader can take for another one in the same pool (SimilarGroups).
    bool ExcludeSimilar = false;
    // Every password holds a character of each ticked set: drawn again until it does.
    bool EverySet = false;
    std::int32_t Length = 10;
    bool Segmented = false;
    std::int32_t BlockCount = 4;
    std::int32_t BlockLength = 4;

    // Every field, so that a setting added later is part of any comparison (the pool's cache
    // among them) without anyone remembering to add it there.
    bool operator==(const GenerationSettings&) const = default;
};
