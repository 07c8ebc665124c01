#pragma once

#include "memotext.h"

#include <memory>
#include <QFont>
#include <vector>

class QPainter;
class RowBreaker;
class QPointF;
class QTextCharFormat;
class QTextLayout;
#include <QTextLine>

// Some consecutive rows of one line, laid out as the whole line lays them out.
class LaidRows
{
public:
    LaidRows();
    LaidRows(LaidRows&&) noexcept;
    ~LaidRows();

    int First() const { return m_first; }
    int Count() const;
    bool Holds(int row) const { return row >= m_first && row < m_first + Count(); }
    // Where a column of the line lies within its row, and the column nearest to an x in a row.
    qreal X(int row, qsizetype column) const;
    qsizetype ColumnAt(int row, qreal x) const;
    qreal Width(int row) const;
    // Paints the rows, the first with its top left at `origin`, columns [from, to) of the line
    // as selected.
    void Draw(QPainter* painter, const QPointF& origin, qsizetype from, qsizetype to,
              const QTextCharFormat& selected) const;

private:
    friend class MemoLayout;
    std::pair<const QTextLayout*, QTextLine> Line(int row) const;
    qsizetype OffsetOf(int row) const;

    // A short line whole, or each row of a long line on its own: what a row holds is then
    // exactly what it holds in the whole line.
    std::vector<std::unique_ptr<QTextLayout>> m_layouts;
    std::vector<qsizetype> m_offsets; // the column each layout's text starts at
    int m_first = 0;
    int m_rowHeight = 1;
    int m_baselineShift = 0;
    bool m_whole = false;
};

// Wraps lines at a width in a font, as Qt's own text layout wraps them (at word boundaries, or
// anywhere in a word too long for a row), while laying out only what is asked for: the rows of
// an edited line near the edit, and the rows on screen. A line longer than LongLine characters
// keeps where each of its rows starts; a short line keeps only its count. The RowBreaker finds
// the rows when the line is made of characters it knows; else a short line is laid out whole and a
// long one in windows, once; a small edit of a long line re-lays out the rows near it.
class MemoLayout
{
public:
    // Longer lines keep their row starts; a whole layout of a shorter one takes about a
    // millisecond.
    static constexpr qsizetype LongLine = 2048;

    MemoLayout();
    ~MemoLayout();

    // True when the font or the width changed, and with it every line's rows.
    bool Update(const QFont& font, qreal wrapWidth);
    const QFont& Font() const { return m_font; }
    qreal WrapWidth() const { return m_wrapWidth; }
    // The one place the height of a row comes from: the line height the windows were designed
    // with, not the substitute font's smaller one.
    int RowHeight() const { return m_rowHeight; }

    LineRows Measure(QStringView line, const LineReuse* reuse = nullptr) const;
    MeasureRows Measurer() const;

    // Lays out `count` rows of a line from row `first` (a short line is laid out whole).
    LaidRows LayOut(QStringView line, const LineRows& rows, int first, int count) const;
    // The row of a line that a column lies on: where a line wraps, the row that starts there,
    // or with `previous` the row that ends there.
    int RowAt(QStringView line, const LineRows& rows, qsizetype column, bool previous) const;
    // The first column of a row, and the column after its last character.
    std::pair<qsizetype, qsizetype> RowSpan(QStringView line, const LineRows& rows, int row) const;

private:
    void Prepare(QTextLayout& layout) const;
    // The fast breaker for the font.
    const RowBreaker* Breaker() const;
    bool FitsOneRow(QStringView line) const;
    // Appends the starts of the rows from the row starting at `from` on. With `old`, stops at
    // a row start at or after `resumeAt` that is also one of `old` moved by `shift`, and takes
    // the rest from there.
    // The row starts of [begin, end) of a line laid out with a row starting at `begin`, or
    // after a first line of `lead` characters (none when Qt cannot end a line there).
    std::vector<qsizetype> WindowRows(QStringView line, qsizetype begin, qsizetype end,
                                      qsizetype lead = 0) const;
    void StartsFrom(QStringView line, qsizetype from, std::vector<int>& starts,
                    const std::vector<int>* old, qsizetype resumeAt, qsizetype shift) const;

    QFont m_font;
    int m_rowHeight = 1;
    // How far below Qt's own baseline the designed line box puts it.
    int m_baselineShift = 0;
    qreal m_wrapWidth = -1;
    std::vector<qreal> m_advances; // per character below U+0500
    qreal m_slack = 0;
    // Made when the first line of more than one row is measured in a font.
    mutable std::unique_ptr<RowBreaker> m_breaker;
    mutable std::vector<int> m_shortStarts; // room for the rows of a short line
};
