#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum class Decodability
{
    Unique,    // every concatenation of the words comes from one sequence of them only
    Ambiguous, // some text comes from two different sequences (or a word is there twice)
    Unknown    // the search gave up at its step limit
};

// Sardinas and Patterson's test: whether joining the words can ever give the same text in two
// ways. A prefix-free set (no word starts another) is found unique at once. The search visits
// suffixes of the words only, and stops after `steps` of them.
Decodability CheckDecodable(std::vector<std::string> words, std::size_t steps = 2'000'000);
