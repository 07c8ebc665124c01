#include "memolayout.h"

#include "look.h"
#include "rowbreaker.h"

#include <algorithm>
#include <cmath>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QTextLayout>

namespace {

// Characters laid out at a time when a long line is measured: big enough that the rows kept
// from each window are most of it, small enough that an edit re-lays out little.
constexpr qsizetype Window = 16384;
// Rows a window's end may have shaped differently from the whole line (a word cut short by the
// window fits where the whole word would not); they are laid out again from the next window.
constexpr int UnsureRows = 2;
// Rows before an edit whose ends may depend on the edited text: a word that was pushed onto the
// next row, or that is broken anywhere across several.
constexpr int RowsBeforeEdit = 3;
// Qt's layout shapes a line in items, runs of one script (and each tab alone) cut every 4096
// characters from the run's start. A run of spaces breaks at an item's edge and kerning stops
// there, so a window is laid out from an edge the whole line has too where it can be.
constexpr qsizetype ItemLength = 4096;
// Edits of up to this many characters in a long line are re-laid out near the edit.
constexpr qsizetype SmallEdit = 4 * Window;

// QChar::script() for the characters passwords are mostly made of, without the table look-up.
QChar::Script ScriptOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0x80)
        return c.script();
    const char16_t lower = u | 0x20;
    return lower >= u'a' && lower <= u'z' ? QChar::Script_Latin : QChar::Script_Common;
}

// Finds the item edges of a line going forwards.
class ItemEdges
{
public:
    explicit ItemEdges(QStringView line) : m_line(line) {}

    // The last edge at or before `position`, which must not go back between calls.
    qsizetype Before(qsizetype position)
    {
        for (; m_scanned <= position && m_scanned < m_line.size(); ++m_scanned) {
            const QChar c = m_line[m_scanned];
            if (c == u'\t' || m_afterTab) {
                m_runStart = m_scanned;
                m_script = QChar::Script_Common;
                m_afterTab = c == u'\t';
                continue;
            }
            const QChar::Script script = ScriptOf(c);
            if (script <= QChar::Script_Common)
                continue; // takes the script of the run it is in
            if (m_script > QChar::Script_Common && script != m_script)
                m_runStart = m_scanned;
            m_script = script;
        }
        return m_runStart + (position - m_runStart) / ItemLength * ItemLength;
    }

private:
    QStringView m_line;
    qsizetype m_scanned = 0;
    qsizetype m_runStart = 0;
    QChar::Script m_script = QChar::Script_Common;
    bool m_afterTab = false;
};

} // namespace

LaidRows::LaidRows() = default;
LaidRows::LaidRows(LaidRows&&) noexcept = default;
LaidRows::~LaidRows() = default;

int LaidRows::Count() const
{
    return m_whole ? m_layouts[0]->lineCount() : static_cast<int>(m_layouts.size());
}

std::pair<const QTextLayout*, QTextLine> LaidRows::Line(int row) const
{
    if (m_whole)
        return {m_layouts[0].get(), m_layouts[0]->lineAt(row)};
    const QTextLayout* layout = m_layouts[row - m_first].get();
    return {layout, layout->lineAt(0)};
}

qsizetype LaidRows::OffsetOf(int row) const
{
    return m_whole ? 0 : m_offsets[row - m_first];
}

qreal LaidRows::X(int row, qsizetype column) const
{
    return Line(row).second.cursorToX(static_cast<int>(column - OffsetOf(row)));
}

qsizetype LaidRows::ColumnAt(int row, qreal x) const
{
    return OffsetOf(row) + Line(row).second.xToCursor(x);
}

qreal LaidRows::Width(int row) const
{
    return Line(row).second.naturalTextWidth();
}

void LaidRows::Draw(QPainter* painter, const QPointF& origin, qsizetype from, qsizetype to,
                    const QTextCharFormat& selected) const
{
    for (std::size_t i = 0; i < m_layouts.size(); ++i) {
        const QTextLayout& layout = *m_layouts[i];
        const qsizetype offset = m_offsets[i];
        const qsizetype start = std::max<qsizetype>(from - offset, 0);
        const qsizetype end = std::min<qsizetype>(to - offset, layout.text().size() + 1);
        QList<QTextLayout::FormatRange> selections;
        if (end > start)
            selections.append({static_cast<int>(start), static_cast<int>(end - start), selected});
        // A whole line's rows sit at their own heights; a row laid out alone at its place.
        const qreal y = m_baselineShift + (m_whole ? origin.y() - qreal(m_first) * m_rowHeight
                                                   : origin.y() + qreal(i) * m_rowHeight);
        layout.draw(painter, QPointF(origin.x(), y), selections);
    }
}

MemoLayout::MemoLayout()
    : m_rowHeight(DesignedLineHeight(m_font)),
      m_baselineShift(DesignedAscent(m_font) - QFontMetrics(m_font).ascent())
{
}

MemoLayout::~MemoLayout() = default;

bool MemoLayout::Update(const QFont& font, qreal wrapWidth)
{
    if (qFuzzyCompare(wrapWidth, m_wrapWidth) && font == m_font)
        return false;
    if (font != m_font)
        m_breaker.reset();
    m_wrapWidth = wrapWidth;
    m_font = font;
    m_rowHeight = DesignedLineHeight(m_font);
    m_baselineShift = DesignedAscent(m_font) - QFontMetrics(m_font).ascent();
    // Every character Windows-1251 holds lies below U+0500, but for a few punctuation marks.
    const QFontMetricsF metrics(m_font);
    m_advances.assign(0x500, 0);
    for (char16_t c = u' '; c < m_advances.size(); ++c)
        m_advances[c] = metrics.horizontalAdvance(QChar(c));
    m_slack = metrics.maxWidth();
    return true;
}

const RowBreaker* MemoLayout::Breaker() const
{
    if (!m_breaker)
        m_breaker = std::make_unique<RowBreaker>(m_font);
    return m_breaker.get();
}

MeasureRows MemoLayout::Measurer() const
{
    return [this](QStringView line, const LineReuse* reuse) {
        return Measure(line, reuse);
    };
}

void MemoLayout::Prepare(QTextLayout& layout) const
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFont(m_font);
    layout.setCacheEnabled(true);
}

bool MemoLayout::FitsOneRow(QStringView line) const
{
    // Most lines are short passwords: when the widths of their characters, with room to spare
    // for kerning, add up to less than a row, the line is one row and needs no layout.
    qreal width = m_slack;
    for (QChar c : line) {
        if (c.unicode() < u' ' || c.unicode() >= m_advances.size())
            return false;
        width += m_advances[c.unicode()];
        if (width > m_wrapWidth)
            return false;
    }
    return true;
}

LineRows MemoLayout::Measure(QStringView line, const LineReuse* reuse) const
{
    if (FitsOneRow(line))
        return {};
    // A small edit of a long line re-lays out a few rows around it; anything else is broken
    // anew, which for the characters the fast breaker knows costs a fraction of a layout.
    bool smallEdit = false;
    if (reuse) {
        const bool prefix = reuse->Prefix && reuse->Prefix->Starts;
        const bool suffix = reuse->Suffix && reuse->Suffix->Starts;
        const qsizetype changed = (suffix ? reuse->SuffixStart : line.size()) -
                                  (prefix ? reuse->PrefixLength : 0);
        smallEdit = (prefix || suffix) && changed <= SmallEdit;
    }
    const RowBreaker* breaker = smallEdit ? nullptr : Breaker();
    if (line.size() <= LongLine) {
        // Only the count is kept: a row of a short line is found by laying the line out.
        if (breaker && breaker->RowStarts(line, m_wrapWidth, m_shortStarts))
            return {static_cast<int>(m_shortStarts.size()), nullptr};
        const LaidRows whole = LayOut(line, LineRows{}, 0, 0);
        return {std::max(1, whole.m_layouts[0]->lineCount()), nullptr};
    }

    auto starts = std::make_shared<std::vector<int>>();
    if (breaker && breaker->RowStarts(line, m_wrapWidth, *starts)) {
        const int rows = static_cast<int>(starts->size());
        return {rows, std::move(starts)};
    }
    qsizetype from = 0;
    if (reuse && reuse->Prefix && reuse->Prefix->Starts) {
        const std::vector<int>& old = *reuse->Prefix->Starts;
        const auto editRow = std::upper_bound(old.begin(), old.end(), reuse->PrefixLength) - 1;
        const auto kept = std::max(old.begin(), editRow - RowsBeforeEdit);
        starts->assign(old.begin(), kept);
        from = *kept;
    }
    const bool resume = reuse && reuse->Suffix && reuse->Suffix->Starts;
    StartsFrom(line, from, *starts, resume ? reuse->Suffix->Starts.get() : nullptr,
               resume ? reuse->SuffixStart : 0, resume ? reuse->Shift : 0);
    const int rows = static_cast<int>(starts->size());
    return {rows, std::move(starts)};
}

std::vector<qsizetype> MemoLayout::WindowRows(QStringView line, qsizetype begin, qsizetype end,
                                              qsizetype lead) const
{
    QTextLayout layout(line.sliced(begin, end - begin).toString());
    Prepare(layout);
    std::vector<qsizetype> rows;
    layout.beginLayout();
    if (lead > 0) {
        // Qt ends a line of so many characters at a break before the count, or just after it.
        QTextLine first = layout.createLine();
        first.setNumColumns(static_cast<int>(lead));
        if (first.textLength() != lead) {
            layout.endLayout();
            return rows;
        }
    }
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLineWidth(m_wrapWidth);
        rows.push_back(begin + row.textStart());
    }
    layout.endLayout();
    return rows;
}

void MemoLayout::StartsFrom(QStringView line, qsizetype from, std::vector<int>& starts,
                            const std::vector<int>* old, qsizetype resumeAt, qsizetype shift) const
{
    qsizetype window = Window;
    ItemEdges edges(line);
    for (;;) {
        const qsizetype end = std::min(from + window, line.size());
        const bool toEnd = end == line.size();
        // Rows laid out from the item edge before `from` mostly meet the row starting there
        // after a few rows; where they do not, and no first line can end there, the window
        // starts at `from` itself.
        const qsizetype edge = edges.Before(from);
        std::vector<qsizetype> rows;
        if (edge < from) {
            rows = WindowRows(line, edge, end);
            const auto meet = std::find(rows.begin(), rows.end(), from);
            rows.erase(rows.begin(), meet);
        }
        // Else a first line of the characters up to `from` where Qt ends it there.
        if (rows.empty() && edge < from)
            rows = WindowRows(line, edge, end, from - edge);
        if (rows.empty())
            rows = WindowRows(line, from, end);

        const int sure =
            toEnd ? static_cast<int>(rows.size()) : static_cast<int>(rows.size()) - UnsureRows;
        if (sure <= 0) {
            // A row wider than the whole window: only zero-width characters do that.
            window *= 2;
            continue;
        }
        for (int k = 0; k < sure; ++k) {
            const qsizetype start = rows[k];
            if (old && start >= resumeAt) {
                // From here on the line is the old one moved, and so are its rows.
                const auto same = std::lower_bound(old->begin(), old->end(), start - shift);
                if (same != old->end() && *same == start - shift) {
                    for (auto it = same; it != old->end(); ++it)
                        starts.push_back(static_cast<int>(*it + shift));
                    return;
                }
            }
            starts.push_back(static_cast<int>(start));
        }
        if (toEnd)
            return;
        from = rows[sure];
        window = Window;
    }
}

LaidRows MemoLayout::LayOut(QStringView line, const LineRows& rows, int first, int count) const
{
    LaidRows laid;
    laid.m_rowHeight = RowHeight();
    laid.m_baselineShift = m_baselineShift;
    auto add = [&](qsizetype offset, QStringView text, bool wrap) {
        auto layout = std::make_unique<QTextLayout>(text.toString());
        Prepare(*layout);
        layout->beginLayout();
        for (int row = 0;; ++row) {
            QTextLine textLine = layout->createLine();
            if (!textLine.isValid())
                break;
            // A row of a long line is already what fits; it keeps its trailing spaces.
            textLine.setLineWidth(wrap ? m_wrapWidth : 1e9);
            textLine.setPosition(QPointF(0, row * laid.m_rowHeight));
        }
        layout->endLayout();
        laid.m_layouts.push_back(std::move(layout));
        laid.m_offsets.push_back(offset);
    };
    if (!rows.Starts) {
        laid.m_whole = true;
        add(0, line, true);
        return laid;
    }
    const std::vector<int>& starts = *rows.Starts;
    first = std::clamp(first, 0, rows.Rows - 1);
    const int last = std::clamp(first + count, first + 1, rows.Rows);
    laid.m_first = first;
    for (int row = first; row < last; ++row) {
        const qsizetype end = row + 1 < rows.Rows ? starts[row + 1] : line.size();
        add(starts[row], line.sliced(starts[row], end - starts[row]), false);
    }
    return laid;
}

int MemoLayout::RowAt(QStringView line, const LineRows& rows, qsizetype column, bool previous) const
{
    int row = 0;
    qsizetype rowStart = 0;
    if (rows.Starts) {
        const std::vector<int>& starts = *rows.Starts;
        row = static_cast<int>(std::upper_bound(starts.begin(), starts.end(), column) -
                               starts.begin() - 1);
        rowStart = starts[std::max(0, row)];
    } else if (rows.Rows > 1) {
        const LaidRows whole = LayOut(line, rows, 0, 0);
        const QTextLine text = whole.m_layouts[0]->lineForTextPosition(static_cast<int>(column));
        if (text.isValid()) {
            row = text.lineNumber();
            rowStart = text.textStart();
        }
    }
    if (previous && row > 0 && rowStart == column)
        --row;
    return std::max(0, row);
}

std::pair<qsizetype, qsizetype> MemoLayout::RowSpan(QStringView line, const LineRows& rows,
                                                    int row) const
{
    if (rows.Starts) {
        const std::vector<int>& starts = *rows.Starts;
        return {starts[row], row + 1 < rows.Rows ? starts[row + 1] : line.size()};
    }
    if (rows.Rows <= 1)
        return {0, line.size()};
    const LaidRows whole = LayOut(line, rows, 0, 0);
    const QTextLine text = whole.m_layouts[0]->lineAt(std::min(row, whole.Count() - 1));
    return {text.textStart(), text.textStart() + text.textLength()};
}
