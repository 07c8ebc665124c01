#pragma once

#include "passwordlimit.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <QByteArrayView>
#include <string>
#include <string_view>
#include <vector>

// The words a passphrase is drawn from, UTF-8 in NFC, each once, read as people write a list:
// one word a line, spaces around a word and blank lines left out.
class WordList
{
public:
    // One word a line (LF or CR LF), after a UTF-8 byte-order mark if there is one. Spaces at
    // either end of a line are trimmed, lines left empty skipped, and each word composed (NFC),
    // so that a word typed two ways is one word. Raises Failure naming the line of a fault:
    // text that is not UTF-8, a character a reader would not see inside a word (a control, a
    // format character, a space other than the plain one), a word over MaxWordCharacters, a word
    // there twice, or no words at all.
    static WordList FromText(QByteArrayView text);
    // Reads a file, or a pipe, as FromText does; raises Failure when it is neither (a folder, a
    // device) or cannot be read.
    static WordList FromFile(const std::filesystem::path& path);
    // Reads standard input to its end, as FromText does.
    static WordList FromStandardInput();
    // The EFF's large list of 7,776 words, built into the program.
    static const WordList& Eff();

    // No phrase may be longer than a password may be: a longer word could never be used.
    static constexpr std::size_t MaxWordCharacters = MaxPasswordLength;

    std::size_t Size() const { return m_ends.size(); }
    std::string_view At(std::size_t i) const
    {
        const std::uint64_t begin = i == 0 ? 0 : m_ends[i - 1];
        return std::string_view(m_text).substr(begin, m_ends[i] - begin);
    }
    // The word with its first letter in capitals.
    std::string CapitalizedAt(std::size_t i) const;
    // Appends the word as a phrase writes it.
    void AppendWritten(std::size_t i, bool capitalize, std::string& out) const;
    // The most characters (code points) a word takes as phrases write it.
    std::size_t Longest(bool capitalize) const
    {
        return capitalize ? m_longestCapitalized : m_longest;
    }

private:
    class Reader;

    // The words one after another, and where each ends: two blocks for any number of words,
    // where a string each cost 32 bytes and an allocation.
    std::string m_text;
    std::vector<std::uint64_t> m_ends;
    std::size_t m_longest = 0;
    std::size_t m_longestCapitalized = 0;
};
