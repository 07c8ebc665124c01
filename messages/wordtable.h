#pragma once

#include "fillin.h"

#include <cstddef>
#include <utility>

// A program's words: a table of an enumeration's texts, one row each, in the enumeration's order
// (which WordTable() checks as the program is built), filled in by FillIn.
template <typename Text, std::size_t Size> class WordTable
{
public:
    using Row = std::pair<Text, const char*>;

    consteval WordTable(const Row (&rows)[Size], Text last)
    {
        if (Size != static_cast<std::size_t>(last) + 1)
            throw "a text of the enumeration has no row";
        for (std::size_t i = 0; i < Size; ++i) {
            if (static_cast<std::size_t>(rows[i].first) != i)
                throw "a row out of the enumeration's order";
            m_words[i] = rows[i].second;
        }
    }

    const char* Pattern(Text text) const { return m_words[static_cast<std::size_t>(text)]; }
    QString Words(Text text, const QStringList& values) const
    {
        return FillIn(QString::fromUtf8(Pattern(text)), values);
    }

private:
    const char* m_words[Size] = {};
};
