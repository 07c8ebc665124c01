#pragma once

#include <array>
#include <string>

// One built-in character class. Every occurrence of a character in the alphabet is one slot of
// the pool, so the repeated characters below are deliberate and make those characters likelier.
struct CharacterSet
{
    const char* Caption;  // UTF-8: the set's name, as its check box shows it
    const char* Hint;     // UTF-8: what it holds, as the bold label beside the box shows it
    std::string Alphabet; // Windows-1251
    bool DefaultOn;
};

constexpr int BuiltinSetCount = 6;
constexpr int CustomPresetCount = 6;

// The six sets in pool order: digits, Latin lower, Latin upper, symbols, Cyrillic lower,
// Cyrillic upper.
const std::array<CharacterSet, BuiltinSetCount>& BuiltinSets();

// The drop-down list of the custom-set box, UTF-8.
const std::array<const char*, CustomPresetCount>& CustomPresets();
