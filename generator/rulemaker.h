#pragma once

#include "passwordrules.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class RandomSource;

// Passwords of one length that a site's rules accept, each drawn uniformly from all of them:
// every character uniformly from the allowed ones, and a password that misses a required set or
// repeats a character too often thrown away whole and drawn again (never mended, which would
// favour some passwords).
class RuleMaker
{
public:
    // Without a length asked for, the longest the rules allow up to DefaultLength, and at least
    // their minimum.
    static constexpr std::int64_t DefaultLength = 20;
    // A rule met by fewer than one draw in this many is refused: its passwords would take too
    // long to find.
    static constexpr double MostDraws = 1e6;

    // Raises Failure when the rules' lengths cross, the length asked for (0: none) is outside
    // them or over the password's limit, or no password (or too few) of the length meets them.
    RuleMaker(const PasswordRules& rules, std::int64_t length);

    const std::string& Pool() const { return m_pool; }
    std::size_t Length() const { return m_length; }
    void Make(RandomSource& random, char* out) const;
    // log2 of the number of passwords that meet the rules: the entropy of one, all being alike.
    double Bits() const { return m_bits; }

private:
    bool Meets(const char* password) const;

    std::string m_pool;
    std::array<std::uint32_t, 256> m_masks{}; // which required sets each character is in
    std::uint32_t m_full = 0;
    std::size_t m_length = 0;
    std::int64_t m_maxRun = 0; // 0: any
    double m_bits = 0;
};
