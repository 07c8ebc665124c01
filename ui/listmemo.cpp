/*
 * A plain-text editor widget that stays quick on texts of millions of lines. The text is kept in
 * chunks of lines, along with the rows each line wraps onto, so finding a line or a screen row can
 * skip whole chunks, and painting lays out just the lines in view. Caret keys and the mouse go
 * through PlaceCaret; typing, pasting and deleting go through EditText, which rewrites the chunks
 * touched, records an undo step and calls Changed to refresh the view. Undo and redo go through
 * Replay, while SetText swaps the whole text and drops the history. An empty text is still one
 * empty line.
 */
#include "listmemo.h"

#include <algorithm>
#include <cmath>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>

namespace {

// Lines per chunk: an edit rewrites at most a chunk or two, and a text of ten million lines
// still has few enough chunks to walk through.
constexpr int ChunkLines = 1024;
// Space between the frame and the text, as in a classic edit field.
constexpr int Margin = 2;

// Calls visit with each line of text; "\r\n", "\n" and a lone "\r" all end a line.
template <typename Visit> void ForEachLine(QStringView text, Visit visit)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r')
            continue;
        // The view points into the caller's text, so a visitor that keeps the line has to copy it.
        visit(text.sliced(start, i - start));
        // Steps over the second half of "\r\n", which would otherwise count as an extra empty
        // line.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Runs for an empty text and after a closing break too, so there is at least one visit: "a\n"
    // gives "a" and then an empty line.
    visit(text.sliced(start));
}

} // namespace

// A run of consecutive lines stored as one string. Starts and Rows hold one entry per line and
// RowTotal is the sum of Rows; RowsBefore and LineAtRow rely on that sum to skip a chunk without
// reading its lines.
struct ListMemo::Chunk
{
    QString Text;            // the lines, '\n' between them
    std::vector<int> Starts; // where each line starts in Text
    std::vector<int> Rows;   // rows each line wraps onto
    qint64 RowTotal = 0;

    int LineCount() const { return static_cast<int>(Starts.size()); }
    QStringView Line(int i) const
    {
        const int end = i + 1 < LineCount() ? Starts[i + 1] - 1 : static_cast<int>(Text.size());
        return QStringView(Text).sliced(Starts[i], end - Starts[i]);
    }
    // Line breaks are left out of the count; Text adds them back from the number of lines.
    qint64 Characters() const { return Text.size() - (LineCount() - 1); }
    void Append(QStringView line, int rows)
    {
        // Asks for earlier lines, not earlier text: after an empty first line Text is still empty,
        // yet the break is needed.
        if (!Starts.empty())
            Text += u'\n';
        Starts.push_back(static_cast<int>(Text.size()));
        Text += line;
        Rows.push_back(rows);
        RowTotal += rows;
    }
    // Appends a line to the last of `chunks`, or to a new chunk once that one is full.
    static void AppendTo(std::vector<Chunk>& chunks, QStringView line, int rows)
    {
        if (chunks.empty() || chunks.back().LineCount() == ChunkLines)
            chunks.emplace_back();
        chunks.back().Append(line, rows);
    }
};

// One undoable edit: `Removed` was replaced with `Inserted` at `From`.
struct ListMemo::Edit
{
    Position From;
    QString Removed;
    QString Inserted;
    // Set for keyboard input, which EditText may extend with the next characters typed.
    bool Typed = false;
};

ListMemo::ListMemo(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // Gives the model its one empty line, so that Locate and m_chunks.back() have something to
    // return from the start.
    Chunk::AppendTo(m_chunks, QStringView(), 1);
}

// Defined here because Chunk and Edit are complete types only in this file, and destroying vectors
// of them needs that.
ListMemo::~ListMemo() = default;

// --- Text model -------------------------------------------------------------------------------

std::pair<std::size_t, int> ListMemo::Locate(qint64 line) const
{
    for (std::size_t c = 0; c < m_chunks.size(); ++c) {
        if (line < m_chunks[c].LineCount())
            return {c, static_cast<int>(line)};
        line -= m_chunks[c].LineCount();
    }
    // A line past the end becomes the last line.
    return {m_chunks.size() - 1, m_chunks.back().LineCount() - 1};
}

// The view points into a chunk's string and is good only until the next edit; Replace and
// TextBetween copy from it for that reason.
QStringView ListMemo::Line(qint64 line) const
{
    const auto [c, i] = Locate(line);
    return m_chunks[c].Line(i);
}

// Adds up the rows of whole chunks, then of the single lines before this one in its own chunk. The
// result is the line's first row, counted from the top of the text.
qint64 ListMemo::RowsBefore(qint64 line) const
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

std::pair<qint64, int> ListMemo::LineAtRow(qint64 row) const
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
    // A row past the end becomes the last row of the last line.
    return {m_lineCount - 1, std::max(0, static_cast<int>(m_chunks.back().Rows.back()) - 1)};
}

QString ListMemo::Text() const
{
    QString text;
    // One break between each two lines, hence one fewer than the lines.
    text.reserve(m_charCount + m_lineCount - 1);
    ForEachPiece([&](QStringView piece) { text += piece; });
    return text;
}

// Hands out the text a chunk at a time, so a caller can go through a huge text without one joined
// copy. A piece holds many lines, and its view should not be kept past the call.
void ListMemo::ForEachPiece(const std::function<void(QStringView)>& visit) const
{
    static const QChar LineBreak = u'\n';
    for (std::size_t c = 0; c < m_chunks.size(); ++c) {
        // Chunks store no break at their ends, so the one between two chunks is supplied here.
        if (c > 0)
            visit(QStringView(&LineBreak, 1));
        visit(m_chunks[c].Text);
    }
}

// Expects from not to come after to, as Selection returns them. Breaks come out as '\n'.
QString ListMemo::TextBetween(Position from, Position to) const
{
    if (from.Line == to.Line)
        return Line(from.Line).sliced(from.Column, to.Column - from.Column).toString();
    QString text = Line(from.Line).sliced(from.Column).toString();
    for (qint64 line = from.Line + 1; line < to.Line; ++line) {
        text += u'\n';
        text += Line(line);
    }
    text += u'\n';
    text += Line(to.Line).first(to.Column);
    return text;
}

ListMemo::Position ListMemo::EndOf(Position from, QStringView inserted) const
{
    const qsizetype breaks = inserted.count(u'\n');
    if (breaks == 0)
        return {from.Line, from.Column + inserted.size()};
    return {from.Line + breaks, inserted.size() - inserted.lastIndexOf(u'\n') - 1};
}

void ListMemo::Replace(Position from, Position to, QStringView text)
{
    // The kept head and tail of the outer lines are copied around the new text before any chunk
    // changes, since their views point into the chunks. The joined result then replaces whole
    // lines, because wrapping has to be worked out again for a whole line.
    QString joined = Line(from.Line).first(from.Column).toString();
    joined += text;
    joined += Line(to.Line).sliced(to.Column);
    ReplaceLines(from.Line, to.Line - from.Line + 1, joined);
}

void ListMemo::ReplaceLines(qint64 first, qint64 count, QStringView text)
{
    // Comes first: RowsOf below depends on the current width and font, and the row counts copied
    // from the old chunks have to match them.
    UpdateMetrics();
    const auto [c0, i0] = Locate(first);
    const auto [c1, i1] = Locate(first + count - 1);

    // Chunks c0 to c1 are rebuilt whole: the lines before the edit, the new lines, then the lines
    // after it. The kept lines bring their row counts along, so only new lines are measured.
    std::vector<Chunk> fresh;
    for (int i = 0; i < i0; ++i)
        Chunk::AppendTo(fresh, m_chunks[c0].Line(i), m_chunks[c0].Rows[i]);
    ForEachLine(text, [&](QStringView line) { Chunk::AppendTo(fresh, line, RowsOf(line)); });
    for (int i = i1 + 1; i < m_chunks[c1].LineCount(); ++i)
        Chunk::AppendTo(fresh, m_chunks[c1].Line(i), m_chunks[c1].Rows[i]);
    Rechunk(c0, c1, fresh);
}

// Swaps chunks first to last, both included, for the fresh ones and keeps the three totals in
// step. The contents of `fresh` are moved out, so its counts are read before that.
void ListMemo::Rechunk(std::size_t first, std::size_t last, std::vector<Chunk>& fresh)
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

void ListMemo::SetText(const QString& text)
{
    // The new lines are measured as they are split, so the metrics have to be current before that.
    UpdateMetrics();
    std::vector<Chunk> fresh;
    ForEachLine(text, [&](QStringView line) { Chunk::AppendTo(fresh, line, RowsOf(line)); });
    // Setting the same text again keeps the caret, the scroll position and the undo history, and
    // sends no textChanged. Line endings do not matter: "a\r\nb" equals a stored "a\nb".
    if (SameLines(fresh))
        return;

    Rechunk(0, m_chunks.size() - 1, fresh);
    // Old positions may lie outside the new text, and the undo steps describe places in the old
    // one, so all of them are dropped.
    m_caret = m_anchor = Position{};
    m_preferredX = -1;
    m_undo.clear();
    m_redo.clear();
    UpdateScrollBar();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit textChanged();
}

bool ListMemo::SameLines(const std::vector<Chunk>& other) const
{
    // Edits split and merge chunks, so equal texts may be chunked differently.
    qint64 lines = 0;
    for (const Chunk& chunk : other)
        lines += chunk.LineCount();
    // Has to be settled before the walk: with equal counts, the loop below cannot run past the
    // last chunk.
    if (lines != m_lineCount)
        return false;
    std::size_t c = 0;
    int i = 0;
    for (const Chunk& chunk : other) {
        for (int j = 0; j < chunk.LineCount(); ++j) {
            // Moves to the next stored chunk once this one is used up; a loop, so that an empty
            // chunk would be passed over too.
            while (i == m_chunks[c].LineCount()) {
                ++c;
                i = 0;
            }
            if (chunk.Line(j) != m_chunks[c].Line(i++))
                return false;
        }
    }
    return true;
}

void ListMemo::Clear()
{
    SetText(QString());
}

// Rows the text fills, for which a closing line break does not count as another row: "a\n" has two
// lines but gives 1. The scroll bar uses m_rowTotal instead, since the caret can stand on that
// last empty line.
qint64 ListMemo::Rows() const
{
    if (IsEmpty())
        return 0;
    const bool emptyLast = m_chunks.back().Line(m_chunks.back().LineCount() - 1).isEmpty();
    return m_rowTotal - (emptyLast ? 1 : 0);
}

// --- Layout -----------------------------------------------------------------------------------

qreal ListMemo::WrapWidth() const
{
    // From the widget's own geometry, which is right before the first showing, when the
    // viewport's is not yet.
    const int scrollBar = verticalScrollBar()->sizeHint().width();
    return std::max<qreal>(1, contentsRect().width() - scrollBar - 2 * Margin);
}

int ListMemo::RowHeight() const
{
    // Rounded up to whole pixels, so that row positions, scrolling and mouse hits all count in the
    // same whole steps.
    return static_cast<int>(std::ceil(QFontMetricsF(font()).height()));
}

// Breaks one line of text into rows at m_wrapWidth, placed RowHeight apart from y 0. Measuring,
// painting and caret placing all use it, so they agree on where a line wraps.
void ListMemo::LayOut(QTextLayout& layout) const
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFont(font());
    layout.setCacheEnabled(true);
    const qreal width = m_wrapWidth;
    const int height = RowHeight();
    layout.beginLayout();
    for (int row = 0;; ++row) {
        QTextLine line = layout.createLine();
        // An invalid line means the text has run out.
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, row * height));
    }
    layout.endLayout();
}

int ListMemo::RowsOf(QStringView line) const
{
    // Most lines are short passwords: when the widths of their characters, with room to spare
    // for kerning, add up to less than a row, the line is one row and needs no layout.
    qreal width = m_slack;
    for (QChar c : line) {
        if (c.unicode() < u' ' || c.unicode() >= m_advances.size()) {
            // A control character or one outside the table has no stored width; going over the
            // limit sends the line to the full layout.
            width = m_wrapWidth + 1;
            break;
        }
        width += m_advances[c.unicode()];
    }
    // With a slack of 12 and characters 7 wide, 8 of them make 68 and fit a width of 100 without a
    // layout; 20 make 152 and get one.
    if (width <= m_wrapWidth)
        return 1;
    QTextLayout layout(line.toString());
    LayOut(layout);
    return std::max(1, layout.lineCount());
}

void ListMemo::UpdateMetrics()
{
    // Makes the call cheap enough to come before each edit: only a new width or font leads to
    // measuring everything again.
    if (qFuzzyCompare(WrapWidth(), m_wrapWidth) && font() == m_metricsFont)
        return;
    // Stored before the loop below, since RowsOf and LayOut read the stored width and not
    // WrapWidth.
    m_wrapWidth = WrapWidth();
    m_metricsFont = font();
    // Every character Windows-1251 holds lies below U+0500, but for a few punctuation marks.
    const QFontMetricsF metrics(m_metricsFont);
    m_advances.assign(0x500, 0);
    for (char16_t c = u' '; c < m_advances.size(); ++c)
        m_advances[c] = metrics.horizontalAdvance(QChar(c));
    // The widest character's width is the room to spare that RowsOf starts from.
    m_slack = metrics.maxWidth();

    // Each line's rows depend on width and font, so the counts of all chunks and the total are
    // built anew.
    m_rowTotal = 0;
    for (Chunk& chunk : m_chunks) {
        chunk.RowTotal = 0;
        for (int i = 0; i < chunk.LineCount(); ++i) {
            chunk.Rows[i] = RowsOf(chunk.Line(i));
            chunk.RowTotal += chunk.Rows[i];
        }
        m_rowTotal += chunk.RowTotal;
    }
    UpdateScrollBar();
    viewport()->update();
}

// The bar counts rows, not pixels. With 100 pixels of height and rows of 16, (100 - 2) / 16 gives
// 6 whole rows, so 50 rows scroll from 0 to 44.
void ListMemo::UpdateScrollBar()
{
    const int visible = std::max(1, (contentsRect().height() - Margin) / RowHeight());
    const qint64 maximum = std::max<qint64>(0, m_rowTotal - visible);
    QScrollBar* bar = verticalScrollBar();
    // The bar holds an int, so a larger row count stops at INT_MAX.
    bar->setRange(0, static_cast<int>(std::min<qint64>(maximum, INT_MAX)));
    bar->setPageStep(visible);
    bar->setSingleStep(1);
}

// The row that a position is drawn on. In a line of 30 characters that wraps after 20, column 20
// is normally the start of the second row; when End put the caret there, it is the end of the
// first.
QTextLine ListMemo::RowOf(const QTextLayout& layout, Position p) const
{
    QTextLine row = layout.lineForTextPosition(static_cast<int>(p.Column));
    // Where a line wraps, the end of one row and the start of the next are the same place in
    // the text; after End the caret belongs to the row it was on.
    if (m_caretAtRowEnd && p == m_caret && row.isValid() && row.lineNumber() > 0 &&
        row.textStart() == p.Column)
        row = layout.lineAt(row.lineNumber() - 1);
    return row;
}

// The caret's row, counted from the top of the text, and its x from the text's left edge. Only the
// caret's own line is laid out; the rows above come from the stored counts.
std::pair<qint64, qreal> ListMemo::CaretPlace() const
{
    QTextLayout layout(Line(m_caret.Line).toString());
    LayOut(layout);
    const QTextLine row = RowOf(layout, m_caret);
    if (!row.isValid())
        return {RowsBefore(m_caret.Line), 0};
    return {RowsBefore(m_caret.Line) + row.lineNumber(),
            row.cursorToX(static_cast<int>(m_caret.Column))};
}

qint64 ListMemo::CaretRow() const
{
    return CaretPlace().first;
}

QRect ListMemo::CaretRect() const
{
    const auto [row, x] = CaretPlace();
    // Negative, or beyond the viewport, when the caret is scrolled out of view.
    const qint64 rowIndex = row - verticalScrollBar()->value();
    return QRect(Margin + static_cast<int>(x), Margin + static_cast<int>(rowIndex * RowHeight()), 1,
                 RowHeight());
}

ListMemo::Position ListMemo::PositionAt(const QPoint& point) const
{
    // Rounds down, where integer division would round towards zero and take a point just above the
    // text for the first visible row. With the bar at 10 and rows of 16, y 40 is row 10 + floor(38
    // / 16) = 12.
    const qint64 row = std::max<qint64>(
        0, verticalScrollBar()->value() + std::floor(double(point.y() - Margin) / RowHeight()));
    // Below the last row, the place is the end of the text.
    if (row >= m_rowTotal)
        return {m_lineCount - 1, Line(m_lineCount - 1).size()};
    const auto [line, sub] = LineAtRow(row);
    QTextLayout layout(Line(line).toString());
    LayOut(layout);
    const QTextLine textLine = layout.lineAt(std::min(sub, layout.lineCount() - 1));
    return {line, textLine.xToCursor(point.x() - Margin)};
}

// Scrolls no further than needed. With 10 rows showing from row 0, a caret on row 12 moves the bar
// to 3, which makes it the bottom row. The bar's range has to be current, as setValue cuts the
// value to it.
void ListMemo::EnsureCaretVisible()
{
    const qint64 row = CaretRow();
    QScrollBar* bar = verticalScrollBar();
    if (row < bar->value())
        bar->setValue(static_cast<int>(row));
    else if (row >= bar->value() + bar->pageStep())
        bar->setValue(static_cast<int>(row - bar->pageStep() + 1));
}

void ListMemo::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const int height = RowHeight();
    const auto [selFrom, selTo] = Selection();
    // The top row may be in the middle of a wrapped line. The line is still drawn from its first
    // row, which starts above the viewport: with 2 rows hidden and rows of 16, y is 2 - 32 = -30.
    auto [line, sub] = LineAtRow(verticalScrollBar()->value());
    int y = Margin - sub * height;
    const QPalette& pal = palette();
    QTextCharFormat selected;
    selected.setBackground(
        pal.brush(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
    selected.setForeground(
        pal.brush(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText));
    painter.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));

    for (; line < m_lineCount && y < viewport()->height(); ++line) {
        const QStringView text = Line(line);
        QTextLayout layout(text.toString());
        LayOut(layout);
        QList<QTextLayout::FormatRange> selections;
        if (HasSelection() && selFrom.Line <= line && line <= selTo.Line) {
            const qsizetype start = line == selFrom.Line ? selFrom.Column : 0;
            // A selected line break shows as one selected space at the line's end.
            const qsizetype end = line == selTo.Line ? selTo.Column : text.size() + 1;
            selections.append({static_cast<int>(start), static_cast<int>(end - start), selected});
        }
        layout.draw(&painter, QPointF(Margin, y), selections);
        // The layout has no character at the break to highlight, so a strip 4 pixels wide is
        // painted after the last row's text.
        if (HasSelection() && line >= selFrom.Line && line < selTo.Line) {
            const QTextLine last = layout.lineAt(layout.lineCount() - 1);
            painter.fillRect(QRectF(Margin + last.naturalTextWidth(), y + last.y(), 4, height),
                             selected.background());
        }
        if (m_caretShown && line == m_caret.Line) {
            const QTextLine row = RowOf(layout, m_caret);
            const qreal x = row.cursorToX(static_cast<int>(m_caret.Column));
            painter.fillRect(QRectF(Margin + x, y + row.y(), 1, height), pal.text());
        }
        y += layout.lineCount() * height;
    }
}

void ListMemo::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateMetrics();
    // UpdateMetrics returns early when only the height changed, but the number of visible rows is
    // different then.
    UpdateScrollBar();
}

void ListMemo::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        UpdateMetrics();
}

void ListMemo::scrollContentsBy(int, int)
{
    // The text is painted anew from the bar's value instead of shifting the pixels already there.
    viewport()->update();
}

// --- Editing ----------------------------------------------------------------------------------

std::pair<ListMemo::Position, ListMemo::Position> ListMemo::Selection() const
{
    // The anchor stays where the selection began and the caret moves, so either can come first;
    // callers get the earlier one first. With no selection both are the same place.
    return std::minmax(m_anchor, m_caret);
}

QString ListMemo::SelectedText() const
{
    const auto [from, to] = Selection();
    return TextBetween(from, to);
}

void ListMemo::SelectAll()
{
    m_preferredX = -1;
    m_caretAtRowEnd = false;
    m_anchor = Position{};
    // Set directly, not through PlaceCaret, so the view does not jump to the end of the text.
    m_caret = {m_lineCount - 1, Line(m_lineCount - 1).size()};
    viewport()->update();
}

void ListMemo::SetCaret(Position caret, bool keepAnchor)
{
    // A caret set this way starts a new column for later up and down moves. PlaceCaret leaves the
    // column alone, because vertical moves go through it and have to keep it.
    m_preferredX = -1;
    PlaceCaret(caret, keepAnchor, false);
}

void ListMemo::PlaceCaret(Position caret, bool keepAnchor, bool atRowEnd)
{
    // The line is limited first, because the column's limit is the length of that line.
    caret.Line = std::clamp<qint64>(caret.Line, 0, m_lineCount - 1);
    caret.Column = std::clamp<qsizetype>(caret.Column, 0, Line(caret.Line).size());
    m_caret = caret;
    // Set before EnsureCaretVisible, which finds the caret's row with it.
    m_caretAtRowEnd = atRowEnd;
    if (!keepAnchor)
        m_anchor = caret;
    EnsureCaretVisible();
    RestartBlink();
    viewport()->update();
}

// Replaces from..to with `text`, records how to take it back and puts the caret after it. `from`
// must not come after `to`, and `text` must have only '\n' as breaks, since EndOf counts those.
void ListMemo::EditText(Position from, Position to, const QString& text, bool mergeTyping)
{
    // Read before Replace, while the old text is still there.
    QString removed = TextBetween(from, to);
    if (removed.isEmpty() && text.isEmpty())
        return;
    Replace(from, to, text);
    // The last step grows only if the new text starts exactly where that step ended: "a" typed at
    // column 0 and "b" at column 1 become one step, "ab". After a caret move the places differ and
    // a new step starts.
    Edit* last = m_undo.empty() ? nullptr : &m_undo.back();
    // Characters typed in a row undo together; a line break starts a new step.
    if (mergeTyping && last && last->Typed && removed.isEmpty() && last->Removed.isEmpty() &&
        !text.contains(u'\n') && !last->Inserted.contains(u'\n') &&
        EndOf(last->From, last->Inserted) == from)
        last->Inserted += text;
    else
        m_undo.push_back({from, std::move(removed), text, mergeTyping});
    // The undone steps describe places in a text that this edit has just changed.
    m_redo.clear();
    m_caret = m_anchor = EndOf(from, text);
    Changed();
}

// Called with the caret already in its new place. The bar's range is updated before scrolling to
// the caret, or a caret on a newly added last row could not be reached.
void ListMemo::Changed()
{
    m_preferredX = -1;
    m_caretAtRowEnd = false;
    UpdateScrollBar();
    EnsureCaretVisible();
    RestartBlink();
    viewport()->update();
    emit textChanged();
}

void ListMemo::InsertText(const QString& text)
{
    Insert(text, false);
}

void ListMemo::Insert(QString text, bool typing)
{
    // "\r\n" goes first; replacing the lone '\r' first would turn each pair into two breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    const auto [from, to] = Selection();
    // Typing over a selection is a step of its own: if "abc" replaces a selected word, "a" is one
    // step, and "b" and "c" together the next.
    EditText(from, to, text, typing && !HasSelection());
}

void ListMemo::DeleteSelection()
{
    const auto [from, to] = Selection();
    // With nothing selected both texts are empty and EditText returns without a step or a signal.
    EditText(from, to, QString());
}

void ListMemo::DeleteNext(bool forward, bool word)
{
    if (HasSelection())
        return DeleteSelection();
    // The range runs to where the caret would move. At column 0 going back, that is the end of the
    // line before, so the break goes and the lines join; at either end of the text the range is
    // empty and nothing happens.
    const Position other = forward ? MoveRight(m_caret, word) : MoveLeft(m_caret, word);
    EditText(std::min(other, m_caret), std::max(other, m_caret), QString());
}

void ListMemo::Copy() const
{
    // Without a selection the clipboard keeps what it has.
    if (HasSelection())
        QGuiApplication::clipboard()->setText(SelectedText());
}

void ListMemo::Cut()
{
    if (!HasSelection())
        return;
    Copy();
    DeleteSelection();
}

void ListMemo::Paste()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty())
        InsertText(text);
}

void ListMemo::Undo()
{
    Replay(m_undo, m_redo, true);
}

void ListMemo::Redo()
{
    Replay(m_redo, m_undo, false);
}

// Takes the newest edit from one stack, applies it in the given direction and puts it on the
// other. Newest first matters: an edit's place is right only in the text as it was just after that
// edit.
void ListMemo::Replay(std::vector<Edit>& from, std::vector<Edit>& to, bool backwards)
{
    if (from.empty())
        return;
    Edit edit = std::move(from.back());
    from.pop_back();
    // With "xy" replaced by "abcd" at column 3, undo puts "xy" over columns 3 to 7, and redo puts
    // "abcd" over columns 3 to 5.
    const QString& now = backwards ? edit.Inserted : edit.Removed;
    const QString& then = backwards ? edit.Removed : edit.Inserted;
    Replace(edit.From, EndOf(edit.From, now), then);
    m_caret = m_anchor = EndOf(edit.From, then);
    // Only now may the edit be moved away, as `now` and `then` refer to its strings.
    to.push_back(std::move(edit));
    Changed();
}

// From the start of a line it goes to the end of the line before, by word as well; at the start of
// the text it stays. Qt picks the stops, so a character made of several code units is not split.
ListMemo::Position ListMemo::MoveLeft(Position p, bool word) const
{
    if (p.Column == 0)
        return p.Line > 0 ? Position{p.Line - 1, Line(p.Line - 1).size()} : p;
    QTextLayout layout(Line(p.Line).toString());
    return {p.Line, layout.previousCursorPosition(static_cast<int>(p.Column),
                                                  word ? QTextLayout::SkipWords
                                                       : QTextLayout::SkipCharacters)};
}

ListMemo::Position ListMemo::MoveRight(Position p, bool word) const
{
    if (p.Column >= Line(p.Line).size())
        return p.Line + 1 < m_lineCount ? Position{p.Line + 1, 0} : p;
    QTextLayout layout(Line(p.Line).toString());
    return {p.Line,
            layout.nextCursorPosition(static_cast<int>(p.Column),
                                      word ? QTextLayout::SkipWords : QTextLayout::SkipCharacters)};
}

// Moves by rows on the screen, not by lines, and stops at the first and last row.
ListMemo::Position ListMemo::MoveVertically(Position p, qint64 rows)
{
    QTextLayout here(Line(p.Line).toString());
    LayOut(here);
    const QTextLine row = RowOf(here, p);
    // Remembered from the first vertical move and kept until another kind of move or an edit sets
    // it to -1. From x 120, passing a line only 40 wide, the caret returns to 120 on the next long
    // one.
    if (m_preferredX < 0)
        m_preferredX = row.isValid() ? row.cursorToX(static_cast<int>(p.Column)) : 0;
    const qint64 target = std::clamp<qint64>(
        RowsBefore(p.Line) + (row.isValid() ? row.lineNumber() : 0) + rows, 0, m_rowTotal - 1);
    const auto [line, sub] = LineAtRow(target);
    QTextLayout there(Line(line).toString());
    LayOut(there);
    return {line, there.lineAt(std::min(sub, there.lineCount() - 1)).xToCursor(m_preferredX)};
}

// Home and End work on the row, not the whole line. The end of a wrapped row is the same column as
// the start of the next, so keyPressEvent has to pass on which of the two is meant.
ListMemo::Position ListMemo::RowEdge(Position p, bool end) const
{
    QTextLayout layout(Line(p.Line).toString());
    LayOut(layout);
    const QTextLine row = RowOf(layout, p);
    if (!row.isValid())
        return p;
    return {p.Line, end ? row.textStart() + row.textLength() : row.textStart()};
}

void ListMemo::keyPressEvent(QKeyEvent* event)
{
    struct Move
    {
        QKeySequence::StandardKey Key;
        QKeySequence::StandardKey Select;
        bool Vertical; // keeps to the column it started from, across shorter lines
        std::function<Position()> To;
    };
    // The lambdas below refer to these locals, which is fine as the table is used only within this
    // call.
    const qint64 page = std::max(1, verticalScrollBar()->pageStep());
    const Position p = m_caret;
    // clang-format off
    const Move moves[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, false, [&] { return MoveRight(p, false); }},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, false, [&] { return MoveLeft(p, false); }},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, false, [&] { return MoveRight(p, true); }},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, false, [&] { return MoveLeft(p, true); }},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, true, [&] { return MoveVertically(p, 1); }},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, true, [&] { return MoveVertically(p, -1); }},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, true, [&] { return MoveVertically(p, page); }},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, true, [&] { return MoveVertically(p, -page); }},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, false, [&] { return RowEdge(p, false); }},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, false, [&] { return RowEdge(p, true); }},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, false, [&] { return Position{}; }},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, false,
         [&] { return Position{m_lineCount - 1, Line(m_lineCount - 1).size()}; }},
    };
    // clang-format on
    for (const Move& move : moves) {
        const bool select = event->matches(move.Select);
        if (!select && !event->matches(move.Key))
            continue;
        // Has to be done for sideways moves only: MoveVertically reads the remembered column.
        if (!move.Vertical)
            m_preferredX = -1;
        const Position to = move.To();
        // True only where the row wraps: at the end of the line's last row the column equals the
        // line's size, and there is no next row to confuse it with.
        const bool rowEnd =
            move.Key == QKeySequence::MoveToEndOfLine && to.Column < Line(to.Line).size();
        PlaceCaret(to, select, rowEnd);
        return;
    }

    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
    } else if (event->matches(QKeySequence::Copy)) {
        Copy();
    } else if (event->matches(QKeySequence::Cut)) {
        Cut();
    } else if (event->matches(QKeySequence::Paste)) {
        Paste();
    } else if (event->matches(QKeySequence::Undo)) {
        Undo();
    } else if (event->matches(QKeySequence::Redo)) {
        Redo();
    } else if (event->matches(QKeySequence::InsertParagraphSeparator) ||
               event->matches(QKeySequence::InsertLineSeparator)) {
        // Goes in as typing, but EditText does not merge a break, so Enter is an undo step of its
        // own.
        Insert(QStringLiteral("\n"), true);
    } else if (event->matches(QKeySequence::Delete)) {
        DeleteNext(true, false);
    } else if (event->matches(QKeySequence::Backspace) || event->key() == Qt::Key_Backspace) {
        DeleteNext(false, false);
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        DeleteNext(true, true);
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        DeleteNext(false, true);
    } else {
        const QString text = event->text();
        const bool command = event->modifiers() & Qt::ControlModifier;
        // The check for empty text is needed, since all_of is true for it. Tab, Esc and Ctrl
        // combinations not handled above are ignored, so the event goes on to the parent widget.
        if (command || text.isEmpty() ||
            !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); })) {
            event->ignore();
            return;
        }
        Insert(text, true);
    }
    event->accept();
}

void ListMemo::inputMethodEvent(QInputMethodEvent* event)
{
    // Committed text is treated as typing and can join the undo step of the keys before it.
    if (!event->commitString().isEmpty())
        Insert(event->commitString(), true);
    event->accept();
}

QVariant ListMemo::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        // CaretRect counts from the viewport's corner; the widget's own coordinates are wanted
        // here.
        return CaretRect().translated(viewport()->pos());
    case Qt::ImCursorPosition:
        // A column within the caret's line, which fits because the surrounding text given below is
        // that line alone.
        return static_cast<int>(m_caret.Column);
    case Qt::ImSurroundingText:
        return Line(m_caret.Line).toString();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// --- Mouse, focus, caret -----------------------------------------------------------------------

void ListMemo::mousePressEvent(QMouseEvent* event)
{
    // Other buttons leave caret and selection alone, so the context menu can act on what is
    // selected.
    if (event->button() != Qt::LeftButton)
        return;
    m_selecting = true;
    // With Shift the anchor stays and the selection reaches to the point pressed.
    SetCaret(PositionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void ListMemo::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_selecting || !(event->buttons() & Qt::LeftButton))
        return;
    QPoint point = event->position().toPoint();
    QScrollBar* bar = verticalScrollBar();
    // Dragging above or below the viewport scrolls one row per mouse event. This comes before
    // PositionAt, which reads the bar's value.
    if (point.y() < 0)
        bar->setValue(bar->value() - 1);
    else if (point.y() > viewport()->height())
        bar->setValue(bar->value() + 1);
    // Brought back inside, so the selection ends on a visible row.
    point.setY(std::clamp(point.y(), 0, viewport()->height() - 1));
    SetCaret(PositionAt(point), true);
}

void ListMemo::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_selecting = false;
}

void ListMemo::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Position at = PositionAt(event->position().toPoint());
    const QStringView text = Line(at.Line);
    auto isWord = [&](qsizetype i) {
        return text[i].isLetterOrNumber() || text[i] == u'_';
    };
    // Grows both ways from the place clicked: in "foo_1 bar", column 2 gives columns 0 to 5. With
    // no word character on either side, start and end stay equal and only the caret moves.
    qsizetype start = at.Column, end = at.Column;
    while (start > 0 && isWord(start - 1))
        --start;
    while (end < text.size() && isWord(end))
        ++end;
    // Set before SetCaret, which is told to keep it as the other end of the selection.
    m_anchor = {at.Line, start};
    SetCaret({at.Line, end}, true);
}

// What is enabled is decided here once, from the selection, history and clipboard of the moment,
// so each opening needs a new menu.
QMenu* ListMemo::CreateContextMenu()
{
    auto* menu = new QMenu(this);
    auto add = [&](const QString& text, QKeySequence::StandardKey key, bool enabled, auto action) {
        QAction* item = menu->addAction(text, this, action);
        item->setShortcut(key);
        item->setEnabled(enabled);
    };
    const bool pasteable = !QGuiApplication::clipboard()->text().isEmpty();
    add(QStringLiteral("Отменить"), QKeySequence::Undo, !m_undo.empty(), &ListMemo::Undo);
    add(QStringLiteral("Повторить"), QKeySequence::Redo, !m_redo.empty(), &ListMemo::Redo);
    menu->addSeparator();
    add(QStringLiteral("Вырезать"), QKeySequence::Cut, HasSelection(), &ListMemo::Cut);
    add(QStringLiteral("Копировать"), QKeySequence::Copy, HasSelection(), &ListMemo::Copy);
    add(QStringLiteral("Вставить"), QKeySequence::Paste, pasteable, &ListMemo::Paste);
    add(QStringLiteral("Удалить"), QKeySequence::Delete, HasSelection(),
        &ListMemo::DeleteSelection);
    menu->addSeparator();
    add(QStringLiteral("Выделить все"), QKeySequence::SelectAll, !IsEmpty(), &ListMemo::SelectAll);
    return menu;
}

void ListMemo::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = CreateContextMenu();
    // popup returns at once, so the menu has to delete itself when closed; otherwise each one
    // would stay until the widget goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void ListMemo::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
    viewport()->update();
}

void ListMemo::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // Stops the timer as well as hiding the caret, or the next tick would show it again. The
    // repaint also gives the selection its inactive colours.
    m_blink.stop();
    m_caretShown = false;
    viewport()->update();
}

void ListMemo::RestartBlink()
{
    // A text changed while the focus is elsewhere shows no caret.
    if (!hasFocus())
        return;
    m_caretShown = true;
    // The flash time covers one showing and one hiding, so each lasts half: 1000 ms gives a tick
    // every 500. At zero or less the caret stays on without blinking.
    const int period = QGuiApplication::styleHints()->cursorFlashTime() / 2;
    if (period > 0)
        m_blink.start(period, this);
    else
        m_blink.stop();
}

void ListMemo::timerEvent(QTimerEvent* event)
{
    // The base class may have timers of its own.
    if (event->timerId() != m_blink.timerId())
        return QAbstractScrollArea::timerEvent(event);
    m_caretShown = !m_caretShown;
    // Only the caret's place is repainted, a pixel wider on each side because its x was cut to a
    // whole number.
    viewport()->update(CaretRect().adjusted(-1, 0, 1, 0));
}
