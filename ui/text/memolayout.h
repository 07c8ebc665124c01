#pragma once

#include "memotext.h"

#include <memory>
#include <QFont>
#include <QHash>
#include <unordered_map>
#include <vector>

class QPainter;
class QPointF;
class QTextCharFormat;
class QTextLayout;

// Some consecutive rows of one line, each laid out on its own from where the memo starts it.
class LaidRows
{
public:
    LaidRows();
    LaidRows(LaidRows&&) noexcept;
    ~LaidRows();

    int First() const { return m_first; }
    int Count() const { return static_cast<int>(m_layouts.size()); }
    bool Holds(int row) const { return row >= m_first && row < m_first + Count(); }
    // Where a column of the line lies within its row (spaces hanging past the text area's edge
    // stay at the edge), and the column nearest to an x in a row.
    qreal X(int row, qsizetype column) const;
    qsizetype ColumnAt(int row, qreal x) const;
    // How far the ink of a row reaches.
    qreal Width(int row) const;
    // Paints the rows, the first with its top left at `origin`, columns [from, to) of the line
    // as selected.
    void Draw(QPainter* painter, const QPointF& origin, qsizetype from, qsizetype to,
              const QTextCharFormat& selected) const;

private:
    friend class MemoLayout;

    std::vector<std::unique_ptr<QTextLayout>> m_layouts; // one a row
    std::vector<qsizetype> m_offsets;                    // the column each row starts at
    std::vector<bool> m_wrapped; // the row is not the line's last, so a space can end it
    int m_first = 0;
    int m_rowHeight = 1;
    int m_baselineShift = 0;
    qreal m_wrapWidth = 1;
};

// Decides where the rows of a line start, by one rule: a row may end after a run of spaces; a
// word goes whole onto the next row when it does not fit, and a word longer than a row is broken
// wherever the row is full; every row holds at least one character; spaces at a row's end hang
// past the edge. Widths are sums of the font's advances, and every row is drawn from the same
// starts in the same font, without kerning or ligatures, so a drawn row is as wide as it was
// counted and the count is the rows drawn. A line longer than LongLine characters keeps where
// its rows start; a shorter one only their number, and is broken again when it is looked at.
class MemoLayout
{
public:
    static constexpr qsizetype LongLine = 2048;

    MemoLayout();
    ~MemoLayout();
    MemoLayout(const MemoLayout&) = delete; // it points into its own tables
    MemoLayout& operator=(const MemoLayout&) = delete;

    // True when the font or the width changed, and with it every line's rows.
    bool Update(const QFont& font, qreal wrapWidth);
    // The font rows are measured and drawn in: the widget's, without kerning or shaping.
    const QFont& Font() const { return m_font; }
    qreal WrapWidth() const { return m_wrapWidth; }
    // The one place the height of a row comes from: the line height the windows were designed
    // with, not the substitute font's smaller one.
    int RowHeight() const { return m_rowHeight; }

    LineRows Measure(QStringView line, const LineReuse* reuse = nullptr) const;
    MeasureRows Measurer() const;
    // Where each row of a line starts.
    std::vector<int> Starts(QStringView line, const LineRows& rows) const;
    // How far the ink of a piece of text reaches from a row's start, in 1/64 pixel.
    qint64 Width(QStringView text) const;

    // Lays out `count` rows of a line from row `first`.
    LaidRows LayOut(QStringView line, const LineRows& rows, int first, int count) const;
    // The row of a line that a column lies on: where a line wraps, the row that starts there,
    // or with `previous` the row that ends there.
    int RowAt(QStringView line, const LineRows& rows, qsizetype column, bool previous) const;
    // The first column of a row, and the column after its last character.
    std::pair<qsizetype, qsizetype> RowSpan(QStringView line, const LineRows& rows, int row) const;

private:
    // Appends the starts of the rows from the row starting at `from` on. With `old`, stops at
    // a row start at or after `resumeAt` that is also one of `old` moved by `shift`, and takes
    // the rest from there.
    // Calls `row` with the start of every row from the row starting at `from` on, until it
    // returns false.
    template <typename Row> void Break(QStringView line, qsizetype from, Row row) const;
    void BreakFrom(QStringView line, qsizetype from, std::vector<int>& starts,
                   const std::vector<int>* old = nullptr, qsizetype resumeAt = 0,
                   qsizetype shift = 0) const;
    // How far a character moves the pen, and how far its ink reaches, in 1/64 pixel.
    struct Extent
    {
        qint32 Advance = NotMeasured;
        qint32 Ink = 0;
        bool OwnScript = false; // of the script of the run it was measured in
    };
    static constexpr qint32 NotMeasured = -1;
    // A character of another script, which ends the run it comes to.
    static constexpr qint32 NewRun = -2;
    // Qt draws a text in runs of one script each, and a character the font lacks in a fallback
    // font chosen by the run's script: a combining accent after Han text is drawn in a CJK font,
    // wider than after Latin. The characters met so far are kept per script of the run they
    // were met in.
    struct Run
    {
        QChar::Script Script = QChar::Script_Common;
        QString Carrier; // a character of the script, which puts what follows it in such a run
        qint32 CarrierAdvance = 0;
        std::vector<Extent> Extents; // by code unit below the surrogates, grown as they come
        qint64 MaxOverhang = 0;      // of the characters in Extents
    };
    // The run a row or text that starts at `start` begins in; `ahead` keeps where the first
    // character with a script of its own at or after `start` is.
    Run& RunAt(QStringView line, qsizetype start, qsizetype& ahead) const;
    Run& RunOf(QChar::Script script, QStringView carrier) const;
    QChar::Script ScriptOf(char32_t code) const;
    // The extent of the character (or surrogate pair) at `i` in `run`, which it moves on to
    // when the character starts another; `length` gets how many code units it takes.
    Extent Advance(QStringView line, qsizetype i, int& length, Run*& run) const;
    Extent InRun(const Run& run, QStringView character, char32_t code) const;
    Extent Measured(QStringView character) const;
    // Where the row that starts at `start` ends, in `run` from there; -1 at the line's end.
    qsizetype RowEnd(QStringView line, qsizetype start, Run* run) const;

    QFont m_font;
    int m_rowHeight = 1;
    // How far below Qt's own baseline the designed line box puts it.
    int m_baselineShift = 0;
    qreal m_wrapWidth = -1;
    qint64 m_width = 64;   // the wrap width in 1/64 pixel, cut towards zero
    qint64 m_tabStop = 64; // tabs stop at multiples of this, from a row's start
    mutable std::unordered_map<int, Run> m_runs; // by script
    mutable Run* m_lastRun = nullptr;
    static constexpr quint8 UnknownScript = 0xff;
    mutable std::vector<quint8> m_scripts; // by code unit below the surrogates
    // Surrogate pairs and the code units from the surrogates on, by script and code.
    mutable QHash<quint64, Extent> m_wideAdvances;
    bool FitsOneRow(QStringView line) const;
};
