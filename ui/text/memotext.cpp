#include "memotext.h"

#include "largepages.h"

#include <algorithm>
#include <memory_resource>

namespace {

// Lines per chunk: an edit rewrites at most a chunk or two, and a text of ten million lines
// still has few enough chunks to walk through.
constexpr int ChunkLines = 1024;
// A line this long has a chunk of its own, so that editing it copies no other line, and editing
// another line does not copy it.
constexpr qsizetype OwnChunk = 16384;

// Calls visit with each line of text, while it returns true; "\r\n", "\n" and a lone "\r"
// all end a line.
template <typename Visit> void ForEachLine(QStringView text, Visit visit)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r')
            continue;
        if (!visit(text.sliced(start, i - start)))
            return;
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    visit(text.sliced(start));
}

// Calls visit with each line of text, after turning "\r\n" and a lone '\r' into '\n' in the
// text's own memory, so that lines can share it as it came. One pass: the text may be hundreds
// of megabytes. What the line breaks gave up is left at the text's end, unseen: the lines share
// the text by then, and cutting it off would copy all of it.
template <typename Visit> void SplitAtLf(QString& text, Visit visit)
{
    const qsizetype size = text.size();
    const auto* in = reinterpret_cast<const char16_t*>(text.constData());
    char16_t* out = nullptr; // once a '\r' is found, what is kept is moved back
    qsizetype kept = 0;
    qsizetype start = 0;
    for (qsizetype i = 0;; ++i) {
        char16_t c = i < size ? in[i] : u'\n';
        if (c == u'\r') {
            if (!out) {
                out = reinterpret_cast<char16_t*>(text.data()); // no copy when not shared
                in = out;
                kept = i;
            }
            if (i + 1 < size && in[i + 1] == u'\n')
                ++i;
            c = u'\n';
        }
        if (out)
            out[kept] = c;
        if (c == u'\n') {
            const qsizetype end = out ? kept : i;
            visit(QStringView(in + start, end - start));
            start = end + 1;
            if (i >= size)
                break;
        }
        ++kept;
    }
}

// The chunks' tables of line starts and rows: some 8 MB for a million lines, in pieces of 4 KB,
// pooled in blocks of large pages.
std::unique_ptr<std::pmr::memory_resource> NewTableMemory()
{
    std::pmr::pool_options options;
    options.max_blocks_per_chunk = 512;
    options.largest_required_pool_block = ChunkLines * sizeof(int);
    return std::make_unique<std::pmr::unsynchronized_pool_resource>(options, &LargePageMemory());
}

// A copy of text, in large pages when it is long.
QString Copied(QStringView text)
{
    if (text.size() <= OwnChunk)
        return text.toString();
    QString copy = LargeText(text.size());
    std::ranges::copy(text, copy.begin());
    return copy;
}

} // namespace

// Chunks being made, and where their tables go.
struct MemoText::Chunks
{
    std::vector<Chunk> List;
    std::pmr::memory_resource* Memory;
};

struct MemoText::Chunk
{
    // The lines, '\n' between them; or, for a long line's chunk, a text the line lies in at
    // `Offset`, shared with the text it came from rather than copied out of it.
    QString Text;
    qsizetype Offset = 0;
    qsizetype Length = -1;        // of the shared line; -1 when the chunk is the whole of Text
    std::pmr::vector<int> Starts; // where each line starts in View()
    std::pmr::vector<int> Rows;   // rows each line wraps onto
    // Where the rows of the long lines start, by the line's index in the chunk, in order.
    std::vector<std::pair<int, std::shared_ptr<const std::vector<int>>>> Long;
    qint64 RowTotal = 0;
    bool Full = false;

    explicit Chunk(std::pmr::memory_resource* memory) : Starts(memory), Rows(memory) {}

    QStringView View() const
    {
        return Length < 0 ? QStringView(Text) : QStringView(Text).sliced(Offset, Length);
    }
    int LineCount() const { return static_cast<int>(Starts.size()); }
    QStringView Line(int i) const
    {
        const QStringView view = View();
        const int end = i + 1 < LineCount() ? Starts[i + 1] - 1 : static_cast<int>(view.size());
        return view.sliced(Starts[i], end - Starts[i]);
    }
    qint64 Characters() const { return View().size() - (LineCount() - 1); }
    LineRows RowsOf(int i) const
    {
        LineRows rows{Rows[i], nullptr};
        const auto at =
            std::lower_bound(Long.begin(), Long.end(), i,
                             [](const auto& entry, int line) { return entry.first < line; });
        if (at != Long.end() && at->first == i)
            rows.Starts = at->second;
        return rows;
    }
    void Append(QStringView line, const LineRows& rows)
    {
        if (!Starts.empty())
            Text += u'\n';
        Starts.push_back(static_cast<int>(Text.size()));
        Text += line;
        Rows.push_back(rows.Rows);
        RowTotal += rows.Rows;
        if (rows.Starts)
            Long.emplace_back(LineCount() - 1, rows.Starts);
    }
    // Appends a line to the last of `chunks`, or to a new chunk once that one is full.
    static void AppendTo(Chunks& chunks, QStringView line, const LineRows& rows)
    {
        if (chunks.List.empty() || chunks.List.back().Full || chunks.List.back().Length >= 0 ||
            line.size() > OwnChunk)
            chunks.List.emplace_back(chunks.Memory);
        chunks.List.back().Append(line, rows);
        Chunk& last = chunks.List.back();
        last.Full = last.LineCount() == ChunkLines || line.size() > OwnChunk;
    }
    // The same for a line of `whole`, which is shared rather than copied: lines that follow one
    // another there make one chunk of it, and a long line a chunk of its own.
    static void AppendTo(Chunks& chunks, const QString& whole, QStringView line,
                         const LineRows& rows)
    {
        // An empty line may come from no text at all (a null string has no data).
        if (whole.isEmpty() || line.data() < whole.constData() ||
            line.data() + line.size() > whole.constData() + whole.size())
            return AppendTo(chunks, line, rows);
        const qsizetype at = line.data() - whole.constData();
        Chunk* last = chunks.List.empty() ? nullptr : &chunks.List.back();
        if (last && !last->Full && last->Length >= 0 &&
            last->Text.constData() == whole.constData() && last->Offset + last->Length + 1 == at &&
            line.size() <= OwnChunk) {
            last->Starts.push_back(static_cast<int>(last->Length + 1));
            last->Length += 1 + line.size();
        } else {
            last = &chunks.List.emplace_back(chunks.Memory);
            last->Starts.reserve(ChunkLines);
            last->Rows.reserve(ChunkLines);
            last->Text = whole;
            last->Offset = at;
            last->Length = line.size();
            last->Starts.push_back(0);
        }
        last->Rows.push_back(rows.Rows);
        last->RowTotal += rows.Rows;
        if (rows.Starts)
            last->Long.emplace_back(last->LineCount() - 1, rows.Starts);
        last->Full = last->LineCount() == ChunkLines || line.size() > OwnChunk;
    }
    // Lines that are less than half of the text they share would keep the rest of it alive for
    // nothing: they are copied out of it instead.
    static void ShareOnlyMostOf(std::vector<Chunk>& chunks, const QString& whole)
    {
        auto shares = [&](const Chunk& chunk) {
            return chunk.Length >= 0 && chunk.Text.constData() == whole.constData();
        };
        qsizetype shared = 0;
        for (const Chunk& chunk : chunks)
            if (shares(chunk))
                shared += chunk.Length;
        if (shared * 2 >= whole.size())
            return;
        for (Chunk& chunk : chunks)
            if (shares(chunk)) {
                chunk.Text = chunk.View().toString();
                chunk.Offset = 0;
                chunk.Length = -1;
            }
    }
};

MemoText::MemoText() : m_memory(NewTableMemory())
{
    Chunks first{{}, m_memory.get()};
    Chunk::AppendTo(first, QStringView(), LineRows{});
    m_chunks = std::move(first.List);
}

MemoText::~MemoText() = default;

std::pair<std::size_t, int> MemoText::Locate(qint64 line) const
{
    for (std::size_t c = 0; c < m_chunks.size(); ++c) {
        if (line < m_chunks[c].LineCount())
            return {c, static_cast<int>(line)};
        line -= m_chunks[c].LineCount();
    }
    return {m_chunks.size() - 1, m_chunks.back().LineCount() - 1};
}

QStringView MemoText::Line(qint64 line) const
{
    const auto [c, i] = Locate(line);
    return m_chunks[c].Line(i);
}

LineRows MemoText::RowsOf(qint64 line) const
{
    const auto [c, i] = Locate(line);
    return m_chunks[c].RowsOf(i);
}

qint64 MemoText::Rows() const
{
    if (IsEmpty())
        return 0;
    const bool emptyLast = m_chunks.back().Line(m_chunks.back().LineCount() - 1).isEmpty();
    return m_rowTotal - (emptyLast ? 1 : 0);
}

qint64 MemoText::RowsBefore(qint64 line) const
{
    qint64 rows = 0;
    for (const Chunk& chunk : m_chunks) {
        if (line < chunk.LineCount()) {
            for (int i = 0; i < line; ++i)
                rows += chunk.Rows[i];
            return rows;
        }
        rows += chunk.RowTotal;
        line -= chunk.LineCount();
    }
    return rows;
}

std::pair<qint64, int> MemoText::LineAtRow(qint64 row) const
{
    qint64 line = 0;
    for (const Chunk& chunk : m_chunks) {
        if (row < chunk.RowTotal) {
            for (int i = 0; i < chunk.LineCount(); ++i) {
                if (row < chunk.Rows[i])
                    return {line + i, static_cast<int>(row)};
                row -= chunk.Rows[i];
            }
        }
        row -= chunk.RowTotal;
        line += chunk.LineCount();
    }
    return {m_lineCount - 1, std::max(0, m_chunks.back().Rows.back() - 1)};
}

MemoText::Position MemoText::End() const
{
    return {m_lineCount - 1, Line(m_lineCount - 1).size()};
}

QString MemoText::Text() const
{
    QString text;
    text.reserve(m_charCount + m_lineCount - 1);
    ForEachPiece([&](QStringView piece) { text += piece; });
    return text;
}

void MemoText::ForEachPiece(const std::function<void(QStringView)>& visit) const
{
    static const QChar LineBreak = u'\n';
    for (std::size_t c = 0; c < m_chunks.size(); ++c) {
        if (c > 0)
            visit(QStringView(&LineBreak, 1));
        visit(m_chunks[c].View());
    }
}

QString MemoText::Between(Position from, Position to) const
{
    if (from.Line != to.Line)
        return Excerpt(from, to).Text();
    // A whole line with a text of its own is shared rather than copied: it may be megabytes, as
    // when a long line typed over is kept for undo.
    const QStringView part = Line(from.Line).sliced(from.Column, to.Column - from.Column);
    const Chunk& chunk = m_chunks[Locate(from.Line).first];
    if (part.data() == chunk.Text.constData() && part.size() == chunk.Text.size())
        return chunk.Text;
    return Copied(part);
}

MemoExcerpt MemoText::Excerpt(Position from, Position to) const
{
    MemoExcerpt excerpt;
    const qint64 first = OffsetOf(from);
    const qint64 last = OffsetOf(to);
    qint64 base = 0;
    for (std::size_t c = 0; c < m_chunks.size() && base < last; ++c) {
        const Chunk& chunk = m_chunks[c];
        const qint64 size = chunk.View().size();
        const qint64 a = std::max(first, base);
        const qint64 b = std::min(last, base + size);
        if (b > a) {
            const qsizetype at = (chunk.Length < 0 ? 0 : chunk.Offset) + (a - base);
            excerpt.m_pieces.push_back({chunk.Text, at, static_cast<qsizetype>(b - a)});
            excerpt.m_size += b - a;
        }
        if (c + 1 < m_chunks.size() && first <= base + size && base + size < last) {
            excerpt.m_pieces.push_back({QString(), 0, 1});
            ++excerpt.m_size;
        }
        base += size + 1;
    }
    return excerpt;
}

QString MemoExcerpt::Text() const
{
    QString text = LargeText(m_size);
    QChar* out = text.data();
    for (const Piece& piece : m_pieces) {
        if (piece.Shared.isNull()) {
            *out++ = u'\n';
        } else {
            const QStringView part = QStringView(piece.Shared).sliced(piece.From, piece.Length);
            out = std::ranges::copy(part, out).out;
        }
    }
    return text;
}

MemoText::Position MemoText::EndOf(Position from, QStringView inserted)
{
    const qsizetype breaks = inserted.count(u'\n');
    if (breaks == 0)
        return {from.Line, from.Column + inserted.size()};
    return {from.Line + breaks, inserted.size() - inserted.lastIndexOf(u'\n') - 1};
}

qint64 MemoText::OffsetOf(Position p) const
{
    const auto [c, i] = Locate(p.Line);
    qint64 offset = 0;
    for (std::size_t k = 0; k < c; ++k)
        offset += m_chunks[k].View().size() + 1;
    return offset + m_chunks[c].Starts[i] + p.Column;
}

MemoText::Position MemoText::PositionOf(qint64 offset) const
{
    qint64 line = 0;
    offset = std::max<qint64>(0, offset);
    for (const Chunk& chunk : m_chunks) {
        if (offset <= chunk.View().size()) {
            const int i = static_cast<int>(
                std::upper_bound(chunk.Starts.begin(), chunk.Starts.end(), offset) -
                chunk.Starts.begin() - 1);
            return {line + i, static_cast<qsizetype>(offset - chunk.Starts[i])};
        }
        offset -= chunk.View().size() + 1;
        line += chunk.LineCount();
    }
    return End();
}

bool MemoText::EditInPlace(Position from, Position to, const QString& text,
                           const MeasureRows& measure)
{
    // A long line that has a chunk and a text of its own is edited where it lies: typing in a
    // line of megabytes moves part of it, and allocates nothing once the text has room to grow.
    if (from.Line != to.Line || text.contains(u'\n'))
        return false;
    const auto [c, i] = Locate(from.Line);
    Chunk& chunk = m_chunks[c];
    if (chunk.LineCount() != 1 || chunk.View().size() != chunk.Text.size() ||
        !chunk.Text.isDetached() || chunk.Text.size() <= OwnChunk)
        return false;
    chunk.Offset = 0;
    chunk.Length = -1;
    const LineRows old = chunk.RowsOf(0);
    const qsizetype removed = to.Column - from.Column;
    chunk.Text.replace(from.Column, removed, text);
    const qsizetype shift = text.size() - removed;
    const LineReuse reuse{&old, from.Column, &old, from.Column + text.size(), shift};
    const LineRows rows = measure(chunk.Text, &reuse);
    m_rowTotal += rows.Rows - chunk.Rows[0];
    m_charCount += shift;
    chunk.Rows[0] = rows.Rows;
    chunk.RowTotal = rows.Rows;
    chunk.Long.clear();
    if (rows.Starts)
        chunk.Long.emplace_back(0, rows.Starts);
    return true;
}

void MemoText::Replace(Position from, Position to, const QString& text, const MeasureRows& measure)
{
    if (EditInPlace(from, to, text, measure))
        return;
    const QStringView prefix = Line(from.Line).first(from.Column);
    const QStringView suffix = Line(to.Line).sliced(to.Column);
    // Text pasted onto lines of its own is shared, not copied: it may be megabytes. But one long
    // line gets a copy of its own at once, so that typing in it next edits it in place.
    QString joined;
    if (prefix.isEmpty() && suffix.isEmpty() && (text.size() <= OwnChunk || text.contains(u'\n'))) {
        joined = text;
    } else {
        // A long line gets room to grow, so that typing in it moves it along in place.
        const qsizetype size = prefix.size() + text.size() + suffix.size();
        const qsizetype room = size > OwnChunk ? size + size / 64 : size;
        joined.reserve(room);
        AskForLargePages(joined.constData(), static_cast<std::size_t>(room) * sizeof(char16_t));
        joined += prefix;
        joined += text;
        joined += suffix;
    }
    const qsizetype suffixStart = prefix.size() + text.size();

    // The lines the edit starts and ends in keep their rows up to the edit and after it.
    const LineRows oldFirst = RowsOf(from.Line);
    const LineRows oldLast = RowsOf(to.Line);
    LineReuse first{&oldFirst, from.Column};
    LineReuse last;
    LineReuse& withSuffix = text.contains(u'\n') ? last : first;
    withSuffix.Suffix = &oldLast;
    const qsizetype lastBreak = text.lastIndexOf(u'\n');
    withSuffix.SuffixStart =
        lastBreak < 0 ? suffixStart : suffixStart - (from.Column + lastBreak + 1);
    withSuffix.Shift = withSuffix.SuffixStart - to.Column;
    ReplaceLines(from.Line, to.Line - from.Line + 1, std::move(joined), first, last, measure);
}

void MemoText::ReplaceLines(qint64 first, qint64 count, QString text, const LineReuse& firstReuse,
                            const LineReuse& lastReuse, const MeasureRows& measure)
{
    const auto [c0, i0] = Locate(first);
    const auto [c1, i1] = Locate(first + count - 1);

    Chunks fresh{{}, m_memory.get()};
    for (int i = 0; i < i0; ++i)
        Chunk::AppendTo(fresh, m_chunks[c0].Text, m_chunks[c0].Line(i), m_chunks[c0].RowsOf(i));
    const qsizetype lines = text.count(u'\n') + 1;
    if (lines == 1) {
        const LineRows rows = measure(text, &firstReuse);
        Chunk::AppendTo(fresh, text, text, rows);
    } else {
        qsizetype n = 0;
        ForEachLine(text, [&](QStringView line) {
            const LineReuse* reuse = n == 0 ? &firstReuse : n + 1 == lines ? &lastReuse : nullptr;
            Chunk::AppendTo(fresh, text, line, measure(line, reuse));
            ++n;
            return true;
        });
        Chunk::ShareOnlyMostOf(fresh.List, text);
    }
    for (int i = i1 + 1; i < m_chunks[c1].LineCount(); ++i)
        Chunk::AppendTo(fresh, m_chunks[c1].Text, m_chunks[c1].Line(i), m_chunks[c1].RowsOf(i));
    Rechunk(c0, c1, fresh.List);
}

void MemoText::Rechunk(std::size_t first, std::size_t last, std::vector<Chunk>& fresh)
{
    for (std::size_t c = first; c <= last; ++c) {
        m_lineCount -= m_chunks[c].LineCount();
        m_rowTotal -= m_chunks[c].RowTotal;
        m_charCount -= m_chunks[c].Characters();
    }
    for (const Chunk& chunk : fresh) {
        m_lineCount += chunk.LineCount();
        m_rowTotal += chunk.RowTotal;
        m_charCount += chunk.Characters();
    }
    const auto at = m_chunks.begin() + static_cast<std::ptrdiff_t>(first);
    m_chunks.erase(at, at + static_cast<std::ptrdiff_t>(last - first + 1));
    m_chunks.insert(m_chunks.begin() + static_cast<std::ptrdiff_t>(first),
                    std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    // A chunk that edits left empty would only slow the walks down.
    if (m_chunks.size() > 1)
        std::erase_if(m_chunks, [](const Chunk& chunk) { return chunk.Starts.empty(); });
}

bool MemoText::SetText(QString text, const MeasureRows& measure)
{
    // Compared before anything is measured: a long line costs far more to measure than to read.
    if (Holds(text))
        return false;
    // A new text's tables go into memory of their own, and the old text's go back whole.
    std::unique_ptr<std::pmr::memory_resource> memory = NewTableMemory();
    Chunks fresh{{}, memory.get()};
    SplitAtLf(text, [&](QStringView line) {
        Chunk::AppendTo(fresh, text, line, measure(line, nullptr));
    });
    Chunk::ShareOnlyMostOf(fresh.List, text);
    Rechunk(0, m_chunks.size() - 1, fresh.List);
    m_memory = std::move(memory);
    return true;
}

bool MemoText::Holds(QStringView text) const
{
    // Edits split and merge chunks, so equal texts may be chunked differently.
    std::size_t c = 0;
    int i = 0;
    qint64 lines = 0;
    bool same = true;
    ForEachLine(text, [&](QStringView line) {
        if (++lines > m_lineCount) {
            same = false;
            return false;
        }
        while (i == m_chunks[c].LineCount()) {
            ++c;
            i = 0;
        }
        same = line == m_chunks[c].Line(i++);
        return same;
    });
    return same && lines == m_lineCount;
}

void MemoText::Remeasure(const MeasureRows& measure)
{
    m_rowTotal = 0;
    for (Chunk& chunk : m_chunks) {
        chunk.RowTotal = 0;
        chunk.Long.clear();
        for (int i = 0; i < chunk.LineCount(); ++i) {
            const LineRows rows = measure(chunk.Line(i), nullptr);
            chunk.Rows[i] = rows.Rows;
            chunk.RowTotal += rows.Rows;
            if (rows.Starts)
                chunk.Long.emplace_back(i, rows.Starts);
        }
        m_rowTotal += chunk.RowTotal;
    }
}
