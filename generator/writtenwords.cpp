#include "writtenwords.h"

#include "words.h"

#include <algorithm>
#include <cmath>

namespace {

// The first eight bytes, big-endian, zeros after a shorter word: keys in the order of the words.
// Words hold no NUL byte (a control), so equal keys of a shorter word mean equal words.
std::uint64_t KeyOf(std::string_view word)
{
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i)
        key = key << 8 | (i < word.size() ? static_cast<unsigned char>(word[i]) : 0u);
    return key;
}

std::string_view Past8(std::string_view text)
{
    return text.substr(std::min<std::size_t>(8, text.size()));
}

} // namespace

std::string_view WrittenWords::Text(const Entry& entry, std::string& scratch) const
{
    if (!m_capitalize)
        return m_list.At(entry.Index);
    scratch.clear();
    m_list.AppendWritten(entry.Index, true, scratch);
    return scratch;
}

bool WrittenWords::Less(const Entry& a, const Entry& b) const
{
    if (a.Key != b.Key)
        return a.Key < b.Key;
    thread_local std::string left;
    thread_local std::string right;
    return Past8(Text(a, left)) < Past8(Text(b, right));
}

WrittenWords::WrittenWords(const WordList& list, bool capitalize)
    : m_list(list), m_capitalize(capitalize)
{
    m_entries.resize(list.Size());
    std::string scratch;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        m_entries[i].Index = static_cast<std::uint32_t>(i);
        m_entries[i].Key = KeyOf(Text(m_entries[i], scratch));
    }
    std::sort(m_entries.begin(), m_entries.end(),
              [this](const Entry& a, const Entry& b) { return Less(a, b); });
    const auto size = static_cast<double>(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size();) {
        const std::size_t next = NextDifferent(i);
        const double p = static_cast<double>(next - i) / size;
        m_bits -= p * std::log2(p);
        ++m_distinct;
        i = next;
    }
}

std::size_t WrittenWords::NextDifferent(std::size_t i) const
{
    std::size_t next = i + 1;
    while (next < m_entries.size() && !Less(m_entries[i], m_entries[next]))
        ++next;
    return next;
}

bool WrittenWords::PiecesPrefixFree(std::string_view separator) const
{
    std::string scratch;
    std::string later;
    std::string probe;
    // The first entry written as `text` or after it.
    const auto from = [&](std::size_t first, const std::string& text) {
        return std::lower_bound(
            m_entries.begin() + static_cast<std::ptrdiff_t>(first), m_entries.end(), text,
            [&](const Entry& e, const std::string& p) { return Text(e, later) < p; });
    };
    for (std::size_t i = 0; i < m_entries.size();) {
        const std::size_t following = NextDifferent(i);
        if (following == m_entries.size())
            break;
        const std::string word(Text(m_entries[i], scratch));
        // Sorted, a word that starts others is right before the first of them; only such a word
        // can give a piece that starts another.
        if (Text(m_entries[following], later).starts_with(word)) {
            if (separator.empty())
                return false;
            for (std::size_t k = 1; k <= separator.size(); ++k) {
                probe = word;
                probe += separator.substr(0, k);
                const auto at = from(following, probe);
                if (at == m_entries.end())
                    break;
                const std::string_view found = Text(*at, later);
                // A word that goes on past the whole piece; or, shorter than it, a word whose own
                // piece goes on the same way, which a separator that repeats itself allows ("a--"
                // starts "a---" when "a-" is a word and the separator is "--").
                if (k == separator.size() ? found.starts_with(probe)
                                          : found == probe && (std::string(separator.substr(0, k)) +
                                                               std::string(separator))
                                                                  .starts_with(separator))
                    return false;
            }
        }
        i = following;
    }
    return true;
}

std::vector<std::string> WrittenWords::Words() const
{
    std::vector<std::string> words;
    words.reserve(m_distinct);
    std::string scratch;
    for (std::size_t i = 0; i < m_entries.size(); i = NextDifferent(i))
        words.emplace_back(Text(m_entries[i], scratch));
    return words;
}
