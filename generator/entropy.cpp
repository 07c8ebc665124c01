#include "entropy.h"

#include "generationsettings.h"
#include "passwordgenerator.h"
#include "pool.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

namespace {

struct Weighted
{
    double Weight; // slots of the character in the pool
    std::uint8_t Mask;
};

} // namespace

double PasswordEntropy(const GenerationSettings& settings)
{
    const ComposedPool pool = ComposePool(settings);
    if (pool.Slots.empty())
        return 0;
    std::array<double, 256> slots{};
    for (const char c : pool.Slots)
        slots[static_cast<unsigned char>(c)] += 1;
    const SetMasks masks = MasksOf(pool);
    std::vector<Weighted> characters;
    for (int b = 0; b < 256; ++b)
        if (slots[b] > 0)
            characters.push_back({slots[b], masks[b]});

    const double n = static_cast<double>(pool.Slots.size());
    const auto length = static_cast<double>(DrawnCount(settings));
    const unsigned sets = settings.EverySet ? static_cast<unsigned>(pool.Sets.size()) : 0;
    // Inclusion and exclusion over the sets a password may miss: for each subset S, the
    // passwords drawn only from characters outside S's sets, with their probability mass
    // (W/n)^L and the mass-weighted sum of log2 of their weights, L (W/n)^(L-1) Q/n. Without
    // every-set only the empty subset counts, which gives L times the pool's entropy.
    double qualifying = 0;
    double weightedLog = 0;
    for (unsigned missed = 0; missed < (1u << sets); ++missed) {
        double w = 0;
        double q = 0;
        for (const Weighted& c : characters)
            if ((c.Mask & missed) == 0) {
                w += c.Weight;
                q += c.Weight * std::log2(c.Weight);
            }
        const double sign = std::popcount(missed) % 2 ? -1.0 : 1.0;
        qualifying += sign * std::pow(w / n, length);
        weightedLog += sign * length * std::pow(w / n, length - 1) * q / n;
    }
    if (qualifying <= 0)
        return 0;
    return length * std::log2(n) + std::log2(qualifying) - weightedLog / qualifying;
}

double PassphraseEntropy(std::int64_t words, std::int64_t listSize, bool withNumber)
{
    const auto n = static_cast<double>(words);
    double bits = n * std::log2(static_cast<double>(listSize));
    if (withNumber)
        bits += std::log2(10.0 * n);
    return bits;
}

std::int32_t WindowScore(const GenerationSettings& s)
{
    const int ticked = s.UseDigits + s.UseLatinLower + s.UseLatinUpper + s.UseSymbols +
                       s.UseCyrillicLower + s.UseCyrillicUpper;
    return ticked * static_cast<std::int32_t>(std::max<std::int64_t>(TargetLength(s), 1));
}
