#include "decodable.h"

#include <algorithm>
#include <deque>
#include <string_view>
#include <unordered_set>

namespace {

class Search
{
public:
    Search(std::vector<std::string> words, std::size_t steps)
        : m_words(std::move(words)), m_left(steps)
    {
        std::sort(m_words.begin(), m_words.end());
        for (const std::string& word : m_words) {
            m_set.insert(word);
            m_longest = std::max(m_longest, word.size());
        }
    }

    Decodability Run()
    {
        if (std::adjacent_find(m_words.begin(), m_words.end()) != m_words.end())
            return Decodability::Ambiguous;
        // The first dangling suffixes: what is left of a word after another word that starts it.
        for (const std::string& word : m_words)
            Extensions(word);
        while (!m_queue.empty()) {
            if (m_left-- == 0)
                return Decodability::Unknown;
            const std::string_view suffix = m_queue.front();
            m_queue.pop_front();
            // A dangling suffix that is itself a word closes two different parsings of one text.
            if (m_set.contains(suffix))
                return Decodability::Ambiguous;
            for (std::size_t length = 1; length < suffix.size() && length <= m_longest; ++length)
                if (m_set.contains(suffix.substr(0, length)))
                    Add(suffix.substr(length));
            Extensions(suffix);
        }
        return Decodability::Unique;
    }

private:
    // The words that `text` is a proper beginning of, each adding the part past it.
    void Extensions(std::string_view text)
    {
        auto it = std::upper_bound(m_words.begin(), m_words.end(), text);
        for (; it != m_words.end() && std::string_view(*it).starts_with(text); ++it)
            Add(std::string_view(*it).substr(text.size()));
    }

    void Add(std::string_view suffix)
    {
        const auto [at, added] = m_seen.insert(std::string(suffix));
        if (added)
            m_queue.push_back(*at);
    }

    std::vector<std::string> m_words;
    std::unordered_set<std::string_view> m_set;
    std::unordered_set<std::string> m_seen;
    std::deque<std::string_view> m_queue;
    std::size_t m_longest = 0;
    std::size_t m_left;
};

} // namespace

Decodability CheckDecodable(std::vector<std::string> words, std::size_t steps)
{
    return Search(std::move(words), steps).Run();
}
