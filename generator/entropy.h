#pragma once

#include <cstddef>
#include <cstdint>

struct GenerationSettings;
struct PassphraseSettings;
class WordList;

// The entropy, in bits, of the scheme the settings describe: what an attacker who knows the
// settings must guess. Each drawn character is worth the Shannon entropy of the pool with its
// real weights (a doubled character counts twice); under every-set it is the exact entropy of
// the passwords that qualify. 0 when nothing can be drawn.
double PasswordEntropy(const GenerationSettings& settings);

struct PhraseEntropy
{
    double Bits = 0;
    // Whether every phrase can come from one draw only. When two draws can give the same text
    // (no separator and one word starting another, say), Bits is an upper bound.
    bool Exact = true;
    // The words as the phrases write them: capitals can make two words of the list one.
    std::size_t DistinctWords = 0;
};

// How many different words the list gives as phrases write them (capitals can make two one).
std::size_t DistinctWords(const WordList& list, bool capitalize);

// The entropy of the phrases the settings make: each word drawn uniformly from the list, then
// written as the settings say, and one digit appended to one of them.
PhraseEntropy PassphraseEntropy(const WordList& list, const PassphraseSettings& settings);

// What the window's strength bar shows: ticked built-in sets times the password's length.
std::int32_t WindowScore(const GenerationSettings& settings);
