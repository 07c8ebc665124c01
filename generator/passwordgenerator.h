#pragma once

#include <cstdint>
#include <string>

struct GenerationSettings;
class RandomSource;

struct GenerationResult
{
    std::string Password; // Windows-1251; empty when NoSetSelected
    bool NoSetSelected = false;
    std::int32_t Score = 0;
};

// Longer passwords are refused before any memory is taken for them.
constexpr std::int64_t MaxPasswordLength = 1'000'000;

// The pool: the alphabets of the ticked sets appended in the fixed order, the custom text last.
void BuildPool(const GenerationSettings& settings, std::string& pool);

// The number of characters the settings ask for, in 64 bits: a segmented layout's target can
// exceed 32 bits.
std::int64_t TargetLength(const GenerationSettings& settings);

// Raises Failure when the target exceeds MaxPasswordLength. A ticked custom set with empty text
// (and nothing else ticked) yields NoSetSelected: there is nothing to draw from.
GenerationResult GeneratePassword(const GenerationSettings& settings, RandomSource& random);
