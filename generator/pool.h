#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct GenerationSettings;

// What a password is drawn from once the ticked sets are joined and the exclusions applied.
struct ComposedPool
{
    // One ticked set (built-in or the own set) as it stays after the exclusions, in pool order.
    struct Set
    {
        int Index;            // 0..5 the built-in sets in their order, 6 the own set
        std::string Alphabet; // Windows-1251, every slot kept, possibly empty
    };
    std::vector<Set> Sets;
    // The sets' alphabets joined: every slot one equal chance.
    std::string Slots;
};

constexpr int OwnSetIndex = 6;

// The ticked sets with every character of the excluded text taken out of each, and, when asked,
// the look-alikes (see SimilarGroups) that meet another character of their group in the pool.
// A character repeated in a set keeps its repeats.
ComposedPool ComposePool(const GenerationSettings& settings);

// The groups of characters a reader can take for one another, UTF-8: a character is dropped
// when another of its group is also in the pool.
const std::vector<const char*>& SimilarGroups();

// For --every-set: which of the composed sets each byte belongs to, bit i for Sets[i].
using SetMasks = std::array<std::uint8_t, 256>;
SetMasks MasksOf(const ComposedPool& pool);
// The fewest characters that together hold one of every set; -1 when a set is empty.
int FewestCovering(const ComposedPool& pool);
