#pragma once

#include <cstdint>
#include <filesystem>
#include <QByteArrayView>
#include <QString>
#include <string>
#include <vector>

class RandomSource;

// The words a passphrase is drawn from, UTF-8, each once.
class WordList
{
public:
    // One word a line (LF or CR LF), after a UTF-8 byte-order mark if there is one; raises
    // Failure naming the line of the first fault: text that is not UTF-8, an empty line, a
    // control or format character, a word that is there twice, or no words at all.
    static WordList FromText(QByteArrayView text);
    // Reads a file as FromText does; raises Failure when it is not a regular file or cannot be
    // read.
    static WordList FromFile(const std::filesystem::path& path);
    // The EFF's large list of 7,776 words, built into the program.
    static const WordList& Eff();

    std::size_t Size() const { return m_words.size(); }
    const std::string& At(std::size_t i) const { return m_words[i]; }
    // The word with its first letter in capitals.
    const std::string& CapitalizedAt(std::size_t i) const { return m_capitalized[i]; }

private:
    std::vector<std::string> m_words;
    std::vector<std::string> m_capitalized;
};

struct PassphraseSettings
{
    std::int32_t Words = 6;
    std::string Separator = "-"; // UTF-8
    bool Capitalize = false;
    // One digit 0..9 appended to one word chosen at random.
    bool WithNumber = false;
};

// Words drawn uniformly and independently from the list, joined by the separator. UTF-8.
std::string MakePassphrase(const WordList& list, const PassphraseSettings& settings,
                           RandomSource& random);
