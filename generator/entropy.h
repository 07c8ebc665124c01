#pragma once

#include <cstdint>

struct GenerationSettings;

// The entropy, in bits, of the scheme the settings describe: what an attacker who knows the
// settings must guess. Each drawn character is worth the Shannon entropy of the pool with its
// real weights (a doubled character counts twice); under every-set it is the exact entropy of
// the passwords that qualify. 0 when nothing can be drawn.
double PasswordEntropy(const GenerationSettings& settings);

// N words drawn uniformly from a list of `words`, and one digit appended to one of them.
double PassphraseEntropy(std::int64_t words, std::int64_t listSize, bool withNumber);

// What the window's strength bar shows: ticked built-in sets times the password's length.
std::int32_t WindowScore(const GenerationSettings& settings);
