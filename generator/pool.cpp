#include "pool.h"

#include "charactersets.h"
#include "cp1251.h"
#include "generationsettings.h"

#include <algorithm>
#include <bit>
#include <QString>

namespace {

using ByteSet = std::array<bool, 256>;

ByteSet BytesOf(std::string_view text)
{
    ByteSet set{};
    for (const char c : text)
        set[static_cast<unsigned char>(c)] = true;
    return set;
}

std::string Without(std::string_view alphabet, const ByteSet& dropped)
{
    std::string kept;
    for (const char c : alphabet)
        if (!dropped[static_cast<unsigned char>(c)])
            kept += c;
    return kept;
}

// Look-alikes that meet in the pool: only then can a reader mistake one for the other.
ByteSet SimilarIn(const ByteSet& present)
{
    ByteSet dropped{};
    for (const char* group : SimilarGroups()) {
        const std::string bytes = Cp1251::Encode(QString::fromUtf8(group));
        const auto there = std::count_if(bytes.begin(), bytes.end(), [&](char c) {
            return present[static_cast<unsigned char>(c)];
        });
        if (there > 1)
            for (const char c : bytes)
                dropped[static_cast<unsigned char>(c)] = true;
    }
    return dropped;
}

} // namespace

const std::vector<const char*>& SimilarGroups()
{
    // Each group's characters all look alike, so a group may share a character with another one
    // (6 looks like G and like б, which do not look like each other; b looks like ь and like Ь).
    // Pairs that differ in size only (c and C, о and О) are left out: beside each other, and in
    // any font, the size tells them apart. Digits and Latin letters,
    // then Latin and Cyrillic letters drawn alike, digits and Cyrillic, Cyrillic alone, and
    // punctuation that a small font blurs.
    static const std::vector<const char*> groups = {
        "0OО", "1lI|", "2Z",  "5S", "6G",  "6б", "8BВ", "9g", "9q", "uv",                     //
        "aа",  "bь",   "bЬ",  "cс", "eеё", "oо", "pр",  "xх", "yу",                           //
        "AА",  "CС",   "EЕЁ", "HН", "KК",  "MМ", "PР",  "TТ", "XХ", "YУ",                     //
        "3З",  "3з",   "4Ч",  "ий", "ИЙ",  "шщ", "ШЩ",  "ъь", "ЪЬ", ",.", ";:", "-_", "'\"`", //
    };
    return groups;
}

ComposedPool ComposePool(const GenerationSettings& s)
{
    const std::array<bool, BuiltinSetCount> ticked = {s.UseDigits,        s.UseLatinLower,
                                                      s.UseLatinUpper,    s.UseSymbols,
                                                      s.UseCyrillicLower, s.UseCyrillicUpper};
    ComposedPool pool;
    const auto& sets = BuiltinSets();
    for (int i = 0; i < BuiltinSetCount; ++i)
        if (ticked[i])
            pool.Sets.push_back({i, sets[i].Alphabet});
    if (s.UseCustom)
        pool.Sets.push_back({OwnSetIndex, s.CustomText});

    if (!s.ExcludedText.empty() || s.ExcludeSimilar) {
        const ByteSet excluded = BytesOf(s.ExcludedText);
        for (auto& set : pool.Sets)
            set.Alphabet = Without(set.Alphabet, excluded);
        if (s.ExcludeSimilar) {
            ByteSet present{};
            for (const auto& set : pool.Sets)
                for (const char c : set.Alphabet)
                    present[static_cast<unsigned char>(c)] = true;
            const ByteSet similar = SimilarIn(present);
            for (auto& set : pool.Sets)
                set.Alphabet = Without(set.Alphabet, similar);
        }
    }
    for (const auto& set : pool.Sets)
        pool.Slots += set.Alphabet;
    return pool;
}

SetMasks MasksOf(const ComposedPool& pool)
{
    SetMasks masks{};
    for (std::size_t i = 0; i < pool.Sets.size(); ++i)
        for (const char c : pool.Sets[i].Alphabet)
            masks[static_cast<unsigned char>(c)] |= static_cast<std::uint8_t>(1u << i);
    return masks;
}

int FewestCovering(const ComposedPool& pool)
{
    const unsigned full = (1u << pool.Sets.size()) - 1;
    for (const auto& set : pool.Sets)
        if (set.Alphabet.empty())
            return -1;
    // A character in several sets covers them at once, so the answer can be below the number
    // of sets: the least number of the characters' masks whose union is every set.
    const SetMasks masks = MasksOf(pool);
    std::vector<int> fewest(full + 1, 1 << 20);
    fewest[0] = 0;
    for (unsigned covered = 0; covered <= full; ++covered)
        for (const std::uint8_t mask : masks)
            if (mask != 0)
                fewest[covered | mask] = std::min(fewest[covered | mask], fewest[covered] + 1);
    return fewest[full];
}
