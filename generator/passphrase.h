#pragma once

#include "words.h"

#include <cstdint>
#include <string>

class RandomSource;

struct PassphraseSettings
{
    std::int32_t Words = 6;
    std::string Separator = "-"; // UTF-8
    bool Capitalize = false;
    // One digit 0..9 appended to one word chosen at random.
    bool WithNumber = false;
};

// Words drawn uniformly and independently from the list, joined by the separator. UTF-8.
std::string MakePassphrase(const WordList& list, const PassphraseSettings& settings,
                           RandomSource& random);
