#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class WordList;

// The words of a list as phrases write them (with capitals or not), in byte order, words written
// alike side by side. A list of ten million words sorts in seconds and 16 bytes a word: each
// entry carries the first eight bytes of its word, so that most comparisons never leave the
// array.
class WrittenWords
{
public:
    WrittenWords(const WordList& list, bool capitalize);

    // How many different words phrases can write.
    std::size_t Distinct() const { return m_distinct; }
    // The entropy of one word drawn uniformly from the list, as it is written: words written
    // alike are one outcome with their chances added.
    double BitsPerWord() const { return m_bits; }
    // Whether no piece "word separator" starts another piece (with no separator: whether no word
    // starts another).
    bool PiecesPrefixFree(std::string_view separator) const;
    // The different written words, for the full decodability test.
    std::vector<std::string> Words() const;

private:
    struct Entry
    {
        std::uint64_t Key;
        std::uint32_t Index;
    };
    std::string_view Text(const Entry& entry, std::string& scratch) const;
    bool Less(const Entry& a, const Entry& b) const;
    // The next entry written otherwise than the one at i.
    std::size_t NextDifferent(std::size_t i) const;

    const WordList& m_list;
    bool m_capitalize;
    std::vector<Entry> m_entries; // every word, sorted
    std::size_t m_distinct = 0;
    double m_bits = 0;
};
