#pragma once

#include "textposition.h"

#include <functional>
#include <memory>
#include <memory_resource>
#include <QString>
#include <vector>

// The rows a line wraps onto. Lines too long to lay out whole on every look also carry where
// each of their rows starts, so that a row can be found and laid out on its own.
struct LineRows
{
    int Rows = 1;
    std::shared_ptr<const std::vector<int>> Starts;
};

// What an edit kept of the old line that a new line was made from, so that the rows of the
// unchanged parts need not be laid out again: the new line's first `PrefixLength` characters are
// those of `Prefix`, and its characters from `SuffixStart` on are those of `Suffix` from
// `SuffixStart - Shift` on.
struct LineReuse
{
    const LineRows* Prefix = nullptr;
    qsizetype PrefixLength = 0;
    const LineRows* Suffix = nullptr;
    qsizetype SuffixStart = 0;
    qsizetype Shift = 0;
};

// The text between two places, sharing the memo's own text rather than copying it, so that it
// can be offered at once and put together only when it is asked for.
class MemoExcerpt
{
public:
    QString Text() const;

private:
    friend class MemoText;
    struct Piece
    {
        QString Shared; // empty for a line break
        qsizetype From = 0;
        qsizetype Length = 0;
    };
    std::vector<Piece> m_pieces;
    qsizetype m_size = 0;
};

// Counts the rows of a line; the reuse, when given, tells what an edit left unchanged.
using MeasureRows = std::function<LineRows(QStringView line, const LineReuse* reuse)>;

// The memo's text as lines kept in chunks, each line with its count of wrapped rows, so that
// filling, editing and finding a row cost time in proportion to what changes and to the number
// of chunks, never to the whole text. It knows nothing of fonts: rows are counted by the
// MeasureRows it is handed.
class MemoText
{
public:
    using Position = TextPosition;

    MemoText();
    ~MemoText();

    qint64 LineCount() const { return m_lineCount; }
    // Characters without the line breaks.
    qint64 Characters() const { return m_charCount; }
    qint64 RowTotal() const { return m_rowTotal; }
    // Rows the text is shown on; an empty last line after a closing line break is not counted.
    qint64 Rows() const;
    bool IsEmpty() const { return m_lineCount == 1 && m_charCount == 0; }

    QStringView Line(qint64 line) const;
    LineRows RowsOf(qint64 line) const;
    qint64 RowsBefore(qint64 line) const;
    // The line that a row of the whole text lies in, and the row's number within that line.
    std::pair<qint64, int> LineAtRow(qint64 row) const;
    Position End() const;

    QString Text() const;
    // The text in order, piece by piece, with '\n' between lines; no piece is copied.
    void ForEachPiece(const std::function<void(QStringView)>& visit) const;
    QString Between(Position from, Position to) const;
    MemoExcerpt Excerpt(Position from, Position to) const;
    // Where the caret lands after `inserted` is put in at `from`.
    static Position EndOf(Position from, QStringView inserted);
    // A position as an offset into the text with '\n' between lines, and back.
    qint64 OffsetOf(Position p) const;
    Position PositionOf(qint64 offset) const;

    // Replaces the whole text ('\n', "\r\n" and '\r' all break lines); false when the lines are
    // those already held. Long lines share the text rather than being copied out of it.
    bool SetText(QString text, const MeasureRows& measure);
    // Replaces the text between two positions; `text` breaks lines at '\n' only.
    void Replace(Position from, Position to, const QString& text, const MeasureRows& measure);
    // Counts every line's rows again, after the width or the font changed.
    void Remeasure(const MeasureRows& measure);

private:
    struct Chunk;
    struct Chunks;

    std::pair<std::size_t, int> Locate(qint64 line) const;
    bool EditInPlace(Position from, Position to, const QString& text, const MeasureRows& measure);
    void ReplaceLines(qint64 first, qint64 count, QString text, const LineReuse& firstReuse,
                      const LineReuse& lastReuse, const MeasureRows& measure);
    void Rechunk(std::size_t first, std::size_t last, std::vector<Chunk>& fresh);
    bool Holds(QStringView text) const;

    // Before the chunks, which keep their tables in it.
    std::unique_ptr<std::pmr::memory_resource> m_memory;
    std::vector<Chunk> m_chunks;
    qint64 m_lineCount = 1;
    qint64 m_rowTotal = 1;
    qint64 m_charCount = 0;
};
