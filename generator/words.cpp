#include "words.h"

#include "failure.h"
#include "visibletext.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <QString>

extern const char EffWordListText[];
extern const std::size_t EffWordListSize;

namespace {

[[noreturn]] void Refuse(qsizetype line, FailureKind kind, QStringList values = {})
{
    Failure failure(kind, std::move(values));
    failure.Line = line;
    throw failure;
}

// A character that shows as nothing, or as a plain space, inside a word: a phrase holding it
// reads as another one. Spaces other than U+0020 and the default-ignorable characters that are
// not format characters (those IsHiddenControl already finds).
bool IsInvisibleInWord(char32_t c)
{
    if (c != U' ' && QChar::category(c) == QChar::Separator_Space)
        return true;
    struct Range
    {
        char32_t First, Last;
    };
    static constexpr Range ignorable[] = {
        {0x034F, 0x034F}, {0x115F, 0x1160},   {0x17B4, 0x17B5},   {0x180B, 0x180F},
        {0x2800, 0x2800}, {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFFA0, 0xFFA0},
        {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3}, {0xE0000, 0xE0FFF},
    };
    for (const Range& range : ignorable)
        if (c >= range.First && c <= range.Last)
            return true;
    return false;
}

bool IsPrintableAscii(std::string_view line)
{
    for (const char c : line)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

// Code points in UTF-8 that is known to be valid.
std::size_t CodePoints(std::string_view utf8)
{
    std::size_t count = 0;
    for (const char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// The first character of a word in capitals, and how many bytes of the word it replaces.
std::pair<std::string, std::size_t> CapitalOf(std::string_view word)
{
    if (word.empty())
        return {std::string(), 0};
    const auto lead = static_cast<unsigned char>(word[0]);
    if (lead < 0x80) {
        const char upper = lead >= 'a' && lead <= 'z' ? static_cast<char>(lead - 'a' + 'A')
                                                      : static_cast<char>(lead);
        return {std::string(1, upper), 1};
    }
    const std::size_t bytes = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    const QString first = QString::fromUtf8(word.data(), static_cast<qsizetype>(bytes));
    return {first.toUpper().toUtf8().toStdString(), bytes};
}

} // namespace

// Takes lines one at a time, from a whole text or from pieces of a stream.
class WordList::Reader
{
public:
    void Reserve(std::size_t bytes) { m_list.m_text.reserve(bytes); }

    // Bytes of the list as they come; a line may end in a later piece.
    void Feed(std::string_view bytes)
    {
        if (!m_atStart)
            return Lines(bytes);
        // Editors on Windows start UTF-8 with a byte-order mark; it is no part of the first word.
        m_head.append(bytes);
        if (m_head.size() < 3 && std::string_view(Bom).starts_with(m_head))
            return;
        Head();
    }

    WordList Finish()
    {
        if (m_atStart)
            Head();
        if (!m_pending.empty()) {
            std::string last;
            last.swap(m_pending);
            Line(last);
        }
        if (m_list.m_ends.empty())
            throw Failure(FailureKind::WordListEmpty);
        // Growth left room for up to twice the words; a long list keeps only what it holds.
        m_list.m_ends.shrink_to_fit();
        RefuseRepeats();
        return std::move(m_list);
    }

private:
    void Lines(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const std::size_t end = bytes.find('\n');
            if (end == std::string_view::npos) {
                // Past the longest word anyone could use, a line is refused without waiting for
                // its end: a device or a stream without line breaks would fill memory.
                if (m_pending.size() + bytes.size() > 4 * MaxWordCharacters + 2)
                    Refuse(m_line + 1, FailureKind::WordListWordTooLong,
                           {QString::number(MaxWordCharacters)});
                m_pending.append(bytes);
                return;
            }
            if (m_pending.empty()) {
                Line(bytes.substr(0, end));
            } else {
                m_pending.append(bytes.substr(0, end));
                Line(m_pending);
                m_pending.clear();
            }
            bytes.remove_prefix(end + 1);
        }
    }

    void Line(std::string_view line)
    {
        ++m_line;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (IsPrintableAscii(line)) {
            // Most lists are plain ASCII: no decoding, nothing to compose.
            while (!line.empty() && line.front() == ' ')
                line.remove_prefix(1);
            while (!line.empty() && line.back() == ' ')
                line.remove_suffix(1);
            if (line.empty())
                return Skip();
            if (line.size() > MaxWordCharacters)
                Refuse(m_line, FailureKind::WordListWordTooLong,
                       {QString::number(MaxWordCharacters)});
            return Add(line, line.size(), 0);
        }
        const QByteArrayView bytes(line.data(), static_cast<qsizetype>(line.size()));
        if (const qsizetype bad = FirstInvalidUtf8(bytes); bad >= 0)
            Refuse(m_line, FailureKind::WordListNotUtf8,
                   {QStringLiteral("%1").arg(static_cast<unsigned char>(line[bad]), 2, 16,
                                             QLatin1Char('0')),
                    QString::number(bad + 1)});
        // The conversion would drop a byte-order mark; inside the list it is a hidden character.
        if (line.starts_with(Bom))
            Refuse(m_line, FailureKind::WordListHiddenCharacter, {CodeOf(0xFEFF)});
        // Spaces of any kind at the ends are how a list was typed, not part of a word.
        const QString word =
            QString::fromUtf8(bytes).trimmed().normalized(QString::NormalizationForm_C);
        if (word.isEmpty())
            return Skip();
        std::size_t characters = 0;
        for (const char32_t c : word.toUcs4()) {
            ++characters;
            // Format characters are controls too: a direction override or a zero-width space in
            // a word makes phrases that read otherwise than they are; a no-break space looks
            // like the separator.
            if (IsHiddenControl(c))
                Refuse(m_line, FailureKind::WordListHiddenCharacter, {CodeOf(c)});
            if (IsInvisibleInWord(c))
                Refuse(m_line, FailureKind::WordListInvisibleCharacter, {CodeOf(c)});
        }
        if (characters > MaxWordCharacters)
            Refuse(m_line, FailureKind::WordListWordTooLong, {QString::number(MaxWordCharacters)});
        const QByteArray utf8 = word.toUtf8();
        const std::string_view composed(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        const auto [capital, replaced] = CapitalOf(composed);
        Add(composed, characters, CodePoints(capital) - 1);
    }

    void Add(std::string_view word, std::size_t characters, std::size_t capitalGrows)
    {
        if (m_list.m_ends.size() == 0xFFFFFFFFu)
            throw Failure(FailureKind::WordListTooLong);
        m_list.m_text.append(word);
        m_list.m_ends.push_back(m_list.m_text.size());
        m_list.m_longest = std::max(m_list.m_longest, characters);
        m_list.m_longestCapitalized =
            std::max(m_list.m_longestCapitalized, characters + capitalGrows);
    }

    // A line left out: from the next word on, words and lines are one more apart.
    void Skip()
    {
        const std::uint64_t next = m_list.m_ends.size();
        if (!m_skips.empty() && m_skips.back().first == next)
            ++m_skips.back().second;
        else
            m_skips.push_back({next, (m_skips.empty() ? 0 : m_skips.back().second) + 1});
    }

    qsizetype LineOf(std::size_t word) const
    {
        const auto after =
            std::upper_bound(m_skips.begin(), m_skips.end(), word,
                             [](std::size_t w, const std::pair<std::uint64_t, qsizetype>& s) {
                                 return w < s.first;
                             });
        const qsizetype skipped = after == m_skips.begin() ? 0 : std::prev(after)->second;
        return static_cast<qsizetype>(word) + 1 + skipped;
    }

    // Once every word is in: a table of the words' indices, open addressing, a quarter of the
    // memory of a hash set of strings.
    void RefuseRepeats()
    {
        const std::size_t count = m_list.m_ends.size();
        std::size_t width = 16;
        while (width < count + count / 2)
            width *= 2;
        std::vector<std::uint32_t> table(width, 0);
        const std::hash<std::string_view> hash;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string_view word = m_list.At(i);
            for (std::size_t at = hash(word) & (width - 1);; at = (at + 1) & (width - 1)) {
                if (table[at] == 0) {
                    table[at] = static_cast<std::uint32_t>(i + 1);
                    break;
                }
                const std::size_t earlier = table[at] - 1;
                if (m_list.At(earlier) == word)
                    Refuse(LineOf(i), FailureKind::WordListRepeatedWord,
                           {QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size())),
                            QString::number(LineOf(earlier))});
            }
        }
    }

    void Head()
    {
        m_atStart = false;
        std::string head;
        head.swap(m_head);
        std::string_view rest(head);
        if (rest.starts_with(Bom))
            rest.remove_prefix(3);
        Lines(rest);
    }

    static constexpr std::string_view Bom = "\xEF\xBB\xBF";
    WordList m_list;
    std::string m_head; // the first bytes, until they show whether they are a byte-order mark
    std::string m_pending;
    bool m_atStart = true;
    qsizetype m_line = 0;
    // (first word after a skipped line, lines skipped before it), in order.
    std::vector<std::pair<std::uint64_t, qsizetype>> m_skips;
};

WordList WordList::FromText(QByteArrayView text)
{
    Reader reader;
    reader.Reserve(static_cast<std::size_t>(text.size()));
    reader.Feed(std::string_view(text.data(), static_cast<std::size_t>(text.size())));
    return reader.Finish();
}

namespace {

constexpr std::size_t ReadPiece = std::size_t{1} << 20;

} // namespace

WordList WordList::FromFile(const std::filesystem::path& path)
{
    // Read by the path's own bytes: a name that is not UTF-8 is still a name.
    const QString shown = VisiblePath(path);
    const auto refuse = [&shown](FailureKind kind, QStringList values = {}) {
        Failure failure(kind, std::move(values));
        failure.File = shown;
        throw failure;
    };
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found)
        refuse(FailureKind::WordListMissing);
    if (error)
        refuse(FailureKind::WordListUnreadable, {QString::fromLocal8Bit(error.message())});
    // A pipe ends when its writer does (/dev/stdin from a pipe is one); a device such as
    // /dev/zero would be read without end.
    const bool regular = std::filesystem::is_regular_file(status);
    if (!regular && !std::filesystem::is_fifo(status))
        refuse(FailureKind::WordListNotAFile);
    std::ifstream file(path, std::ios::binary);
    if (!file)
        refuse(FailureKind::WordListUnreadable, {QString::fromLocal8Bit(std::strerror(errno))});
    try {
        Reader reader;
        if (regular)
            reader.Reserve(static_cast<std::size_t>(std::filesystem::file_size(path, error)));
        std::string piece(ReadPiece, '\0');
        while (file) {
            file.read(piece.data(), static_cast<std::streamsize>(piece.size()));
            reader.Feed(std::string_view(piece.data(), static_cast<std::size_t>(file.gcount())));
        }
        if (file.bad())
            refuse(FailureKind::WordListUnreadable, {QString::fromLocal8Bit(std::strerror(errno))});
        return reader.Finish();
    } catch (Failure& failure) {
        failure.File = shown;
        throw;
    }
}

WordList WordList::FromStandardInput()
{
    Reader reader;
    std::string piece(ReadPiece, '\0');
    for (;;) {
        const std::size_t got = std::fread(piece.data(), 1, piece.size(), stdin);
        reader.Feed(std::string_view(piece.data(), got));
        if (got < piece.size())
            break;
    }
    if (std::ferror(stdin)) {
        Failure failure(FailureKind::WordListUnreadable,
                        {QString::fromLocal8Bit(std::strerror(errno))});
        throw failure;
    }
    return reader.Finish();
}

const WordList& WordList::Eff()
{
    static const WordList list = FromText(QByteArrayView(EffWordListText, EffWordListSize));
    return list;
}

std::string WordList::CapitalizedAt(std::size_t i) const
{
    std::string written;
    AppendWritten(i, true, written);
    return written;
}

void WordList::AppendWritten(std::size_t i, bool capitalize, std::string& out) const
{
    const std::string_view word = At(i);
    if (!capitalize) {
        out += word;
        return;
    }
    const auto [capital, replaced] = CapitalOf(word);
    out += capital;
    out += word.substr(replaced);
}
