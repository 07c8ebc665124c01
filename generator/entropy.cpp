#include "entropy.h"

#include "decodable.h"
#include "generationsettings.h"
#include "passphrase.h"
#include "passwordgenerator.h"
#include "pool.h"
#include "writtenwords.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string>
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
    std::array<double, 256> weights{};
    for (const char c : pool.Slots)
        weights[static_cast<unsigned char>(c)] += 1;
    const SetMasks masks = MasksOf(pool);
    std::vector<Weighted> characters;
    for (int b = 0; b < 256; ++b)
        if (weights[b] > 0)
            characters.push_back({weights[b], masks[b]});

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

std::size_t DistinctWords(const WordList& list, bool capitalize)
{
    // Words of a list are different: only capitals can write two alike.
    return capitalize ? WrittenWords(list, true).Distinct() : list.Size();
}

PhraseEntropy PassphraseEntropy(const WordList& list, const PassphraseSettings& settings)
{
    const WrittenWords written(list, settings.Capitalize);
    const auto words = static_cast<double>(settings.Words);
    PhraseEntropy result;
    result.DistinctWords = written.Distinct();
    result.Bits = words * written.BitsPerWord();
    if (settings.WithNumber)
        result.Bits += std::log2(10.0 * words);
    if (settings.Words == 1)
        return result; // one word, or one word and its digit: the text is the draw
    // A phrase with the separator after it is a run of pieces "word separator" (or "word digit
    // separator"): when no piece starts another, no text is such a run in two ways. That is
    // decided on the sorted words at once; only where a piece can start another does the full
    // test run, whose cost grows with the list.
    const std::string& separator = settings.Separator;
    const bool digitCanEndWord =
        settings.WithNumber &&
        (separator.empty() || (separator.front() >= '0' && separator.front() <= '9'));
    // With numbers, "word digit separator" cannot start "word separator" then; and pieces of
    // two words start one another only where the words do.
    if (!digitCanEndWord &&
        written.PiecesPrefixFree(settings.WithNumber ? std::string_view() : separator))
        return result;
    std::vector<std::string> pieces;
    for (const std::string& word : written.Words()) {
        pieces.push_back(word + separator);
        if (settings.WithNumber)
            for (char digit = '0'; digit <= '9'; ++digit)
                pieces.push_back(word + digit + separator);
    }
    result.Exact = CheckDecodable(std::move(pieces)) == Decodability::Unique;
    return result;
}

std::int32_t WindowScore(const GenerationSettings& s)
{
    const int ticked = s.UseDigits + s.UseLatinLower + s.UseLatinUpper + s.UseSymbols +
                       s.UseCyrillicLower + s.UseCyrillicUpper;
    return ticked * static_cast<std::int32_t>(std::max<std::int64_t>(TargetLength(s), 1));
}
