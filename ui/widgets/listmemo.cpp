/*
 * Edits, wraps, scrolls and paints a plain text in which one step of the scroll bar is one wrapped
 * row. A place becomes a row by adding the rows before its line, which m_text counts, to the row
 * within the line, which m_layout finds; a point becomes a place by the reverse path. Events go
 * first to m_control, which reads, changes and scrolls the text through the overrides here. The
 * stored row counts hold only for the font and width that m_layout last took, so UpdateMetrics()
 * has to come before text is measured, and UpdateScrollBar() after the row total changes.
 */
#include "listmemo.h"

#include "freememory.h"

#include <algorithm>
#include <cmath>
#include <QAccessible>
#include <QDropEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextFormat>
#include <QTimer>

namespace {

// Space between the frame and the text, as in a classic edit field.
constexpr int Margin = 2;

} // namespace

ListMemo::ListMemo(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // WrapWidth() takes off this bar's width without asking whether it is shown, which holds
    // because the bar is always on.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAutoFillBackground(true);
    m_control.SetUpField();
    connect(&m_control, &TextControl::textChanged, this, &ListMemo::textChanged);
}

ListMemo::~ListMemo() = default;

// --- Text -------------------------------------------------------------------------------------

void ListMemo::SetText(QString text)
{
    // The row counts stored with the new text come from the measurer, so it must have the present
    // font and width first.
    UpdateMetrics();
    // The old text has to be put together before it is replaced, and only assistive technology
    // needs it.
    const QString before = QAccessible::isActive() ? Text() : QString();
    // The same text again leaves the caret and the scroll position alone and sends no signal.
    if (!m_text.SetText(std::move(text), m_layout.Measurer()))
        return;
    // The caret and the selection were places in the old text, which the new one may not have.
    m_control.Reset();
    UpdateScrollBar();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent event(this, 0, before, Text());
        QAccessible::updateAccessibility(&event);
    }
    emit textChanged();
}

void ListMemo::ForEachPiece(const std::function<void(QStringView)>& visit) const
{
    m_text.ForEachPiece(visit);
}

void ListMemo::Clear()
{
    SetText(QString());
    // A cleared list stays offered nowhere but where the user copied it to.
    m_control.WithdrawPrimary();
    // Comes last, since only blocks that are already freed can be given back.
    ReleaseFreeMemory();
}

void ListMemo::Replace(Position from, Position to, const QString& text)
{
    // The changed lines are measured with the present font and width, like the rest. The scroll
    // range is not touched here: it follows in Edited().
    UpdateMetrics();
    m_text.Replace(from, to, text, m_layout.Measurer());
}

std::function<QString()> ListMemo::Excerpt(Position from, Position to) const
{
    // The closure holds the excerpt, not the memo, and builds the string only when it is called.
    return [text = m_text.Excerpt(from, to)] {
        return text.Text();
    };
}

// Turns each kind of line break into '\n', the pair first: with '\r' replaced on its own first,
// "a\r\nb" would get two breaks instead of one. The place is never moved here.
QString ListMemo::Accepted(Position&, QString text) const
{
    // Most pasted text has no carriage return, and looking for one is far cheaper than Qt's
    // search for the pair.
    if (text.contains(u'\r'))
        text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    return text;
}

// --- Layout -----------------------------------------------------------------------------------

qreal ListMemo::WrapWidth() const
{
    // From the widget's own geometry, which is right before the first showing, when the
    // viewport's is not yet.
    const int scrollBar = verticalScrollBar()->sizeHint().width();
    // Contents 300 wide with a bar of 16 leave 300 - 16 - 4 = 280. The floor of 1 keeps the width
    // positive in a widget narrower than its bar and margins.
    return std::max<qreal>(1, contentsRect().width() - scrollBar - 2 * Margin);
}

void ListMemo::UpdateMetrics()
{
    // With font and width unchanged nothing is measured, so this can be called before every edit.
    if (!m_layout.Update(font(), WrapWidth()))
        return;
    // The rows are counted again before the scroll bar is set, because its range comes from their
    // total.
    m_text.Remeasure(m_layout.Measurer());
    UpdateScrollBar();
    viewport()->update();
}

void ListMemo::UpdateScrollBar()
{
    // Only whole rows count: a height of 205 with rows of 20 gives (205 - 2) / 20 = 10. For 100
    // rows the last scroll position is then 90, which puts the final row at the bottom.
    const int visible = std::max(1, (contentsRect().height() - Margin) / m_layout.RowHeight());
    const qint64 maximum = std::max<qint64>(0, m_text.RowTotal() - visible);
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, static_cast<int>(std::min<qint64>(maximum, INT_MAX)));
    bar->setPageStep(visible);
    bar->setSingleStep(1);
}

// The row is counted within the line, from 0; callers add RowsBefore() to get the row in the whole
// text.
int ListMemo::RowOf(Position p) const
{
    // Where a line wraps, the end of one row and the start of the next are the same place in
    // the text; after End the caret belongs to the row it was on.
    return m_layout.RowAt(m_text.Line(p.Line), m_text.RowsOf(p.Line), p.Column,
                          m_control.CaretAtRowEnd() && p == m_control.Caret());
}

std::pair<qint64, qreal> ListMemo::CaretPlace() const
{
    const Position caret = m_control.Caret();
    const QStringView line = m_text.Line(caret.Line);
    const LineRows rows = m_text.RowsOf(caret.Line);
    const int row = RowOf(caret);
    const LaidRows laid = m_layout.LayOut(line, rows, row, 1);
    qreal x = 0;
    // x stays 0 when the layout does not hold the caret's row.
    if (laid.Holds(row))
        x = laid.X(row, caret.Column);
    return {m_text.RowsBefore(caret.Line) + row, x};
}

QRect ListMemo::CaretRect() const
{
    const auto [row, x] = CaretPlace();
    // The bar's value is the first row shown. With the bar at 10 and rows of 20, row 12 is at 2 +
    // 2 * 20 = 42; a row scrolled off above gets a negative index and a rectangle outside the
    // viewport.
    const qint64 rowIndex = row - verticalScrollBar()->value();
    const int height = m_layout.RowHeight();
    return QRect(Margin + static_cast<int>(x), Margin + static_cast<int>(rowIndex * height), 1,
                 height);
}

QRect ListMemo::CharacterRect(Position p) const
{
    const QStringView line = m_text.Line(p.Line);
    const LineRows rows = m_text.RowsOf(p.Line);
    // A character has one row whatever the caret does, so the caret's row-end state is left out
    // here.
    const int row = m_layout.RowAt(line, rows, p.Column, false);
    const LaidRows laid = m_layout.LayOut(line, rows, row, 1);
    if (!laid.Holds(row))
        return QRect();
    const qreal left = laid.X(row, p.Column);
    // The place after a line's last character has nothing to measure and counts as 1 wide.
    const qreal right = p.Column < line.size() ? laid.X(row, p.Column + 1) : left + 1;
    const int height = m_layout.RowHeight();
    const qint64 rowIndex = m_text.RowsBefore(p.Line) + row - verticalScrollBar()->value();
    return QRect(Margin + static_cast<int>(left), Margin + static_cast<int>(rowIndex * height),
                 std::max(1, static_cast<int>(std::ceil(right - left))), height);
}

ListMemo::Position ListMemo::PositionAt(const QPoint& point) const
{
    const int height = m_layout.RowHeight();
    // Rounds down, not toward zero. With rows of 20 and the bar at 5, y = 45 gives 5 + 2 = 7, and
    // y = -10 gives 5 - 1 = 4, where integer division would stay at 5.
    const qint64 row = std::max<qint64>(0, verticalScrollBar()->value() +
                                               std::floor(double(point.y() - Margin) / height));
    if (row >= m_text.RowTotal())
        return m_text.End();
    const auto [line, sub] = m_text.LineAtRow(row);
    const LaidRows laid = m_layout.LayOut(m_text.Line(line), m_text.RowsOf(line), sub, 1);
    // The row is held to the last one laid out, so that ColumnAt() is not asked for a row past it.
    return {line,
            laid.ColumnAt(std::min(sub, laid.First() + laid.Count() - 1), point.x() - Margin)};
}

void ListMemo::ShowCaret()
{
    const Position caret = m_control.Caret();
    // Scrolls no farther than needed. With the bar at 5 and a page of 10, rows 5 to 14 are in
    // sight; a caret on row 17 moves the bar to 17 - 10 + 1 = 8. A row cut off at the bottom
    // counts as out of sight.
    const qint64 row = m_text.RowsBefore(caret.Line) + RowOf(caret);
    QScrollBar* bar = verticalScrollBar();
    if (row < bar->value())
        bar->setValue(static_cast<int>(row));
    else if (row >= bar->value() + bar->pageStep())
        bar->setValue(static_cast<int>(row - bar->pageStep() + 1));
}

void ListMemo::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const int height = m_layout.RowHeight();
    const auto [selFrom, selTo] = m_control.Selection();
    const bool selection = m_control.HasSelection() && m_control.ShowsSelection();
    const Position caret = m_control.Caret();
    const std::optional<Position> drop = m_control.DropAt();
    auto [line, sub] = m_text.LineAtRow(verticalScrollBar()->value());
    // The two extra rows cover the part of a row that the division drops, and one to spare.
    const int visibleRows = viewport()->height() / height + 2;
    // The top of the current line's first row, which may be above the viewport.
    qint64 top = Margin - qint64(sub) * height;
    const QPalette& pal = palette();
    QTextCharFormat selected;
    selected.setBackground(pal.brush(QPalette::Active, QPalette::Highlight));
    selected.setForeground(pal.brush(QPalette::Active, QPalette::HighlightedText));
    painter.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));

    // Only the first line can start partway through its rows; each later one starts at its row 0.
    for (int drawn = 0; line < m_text.LineCount() && drawn < visibleRows; ++line, sub = 0) {
        const QStringView text = m_text.Line(line);
        const LineRows rows = m_text.RowsOf(line);
        const LaidRows laid = m_layout.LayOut(text, rows, sub, visibleRows - drawn);
        // The layout may begin below the line's first row. With sub 3 and rows of 20, top is 2 -
        // 60 = -58, and a layout starting at row 3 is drawn at -58 + 60 = 2.
        const qreal y = static_cast<qreal>(top + qint64(laid.First()) * height);
        qsizetype from = 0, to = 0;
        // Lines between the selection's ends are selected whole; equal columns mean that nothing
        // is.
        if (selection && selFrom.Line <= line && line <= selTo.Line) {
            from = line == selFrom.Line ? selFrom.Column : 0;
            to = line == selTo.Line ? selTo.Column : text.size();
        }
        laid.Draw(&painter, QPointF(Margin, y), from, to, selected);
        const int lastRow = laid.First() + laid.Count() - 1;
        // The break is marked only when the line's last row is laid out and the selection goes on
        // to a later line.
        if (selection && lastRow == rows.Rows - 1 && line >= selFrom.Line && line < selTo.Line) {
            // A selected line break shows as one selected space at the line's end.
            painter.fillRect(QRectF(Margin + laid.Width(lastRow),
                                    y + (lastRow - laid.First()) * height, 4, height),
                             selected.background());
        }
        // Serves both the caret and the drop mark. Either may be on a row of this line that is not
        // laid out, and is then not drawn.
        auto paintCaret = [&](Position at) {
            const int row = RowOf(at);
            if (laid.Holds(row))
                painter.fillRect(QRectF(Margin + laid.X(row, at.Column),
                                        y + (row - laid.First()) * height, 1, height),
                                 pal.text());
        };
        if (m_control.CaretShown() && line == caret.Line)
            paintCaret(caret);
        if (drop && line == drop->Line)
            paintCaret(*drop);
        // Rows laid out above sub are not counted: a first row of 2, a count of 5 and sub 3 add 4.
        drawn += laid.First() + laid.Count() - sub;
        // Moves by all the line's rows, not those drawn, since top is where a line's first row
        // would be.
        top += qint64(rows.Rows) * height;
    }
    if (m_control.Composing().Active())
        PaintComposition(painter);
}

void ListMemo::PaintComposition(QPainter& painter) const
{
    // Shown over the text at the caret, underlined, until the input method commits it.
    const Composition& composing = m_control.Composing();
    const QRect caret = CaretRect();
    const QFontMetrics metrics(font());
    QFont underlined = font();
    underlined.setUnderline(true);
    // One pixel wider than the text, to leave room for the cursor after its last character.
    const QRect box(caret.topLeft(),
                    QSize(metrics.horizontalAdvance(composing.Text) + 1, caret.height()));
    painter.fillRect(box, palette().base());
    painter.setFont(underlined);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, composing.Text);
    if (m_control.CaretShown())
        painter.fillRect(
            QRect(box.left() + metrics.horizontalAdvance(composing.Text.first(composing.Cursor)),
                  box.top(), 1, box.height()),
            palette().text());
}

void ListMemo::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateMetrics();
    // A change of height alone leaves the metrics as they are, but not the number of rows in a
    // page, so the bar is set here in any case.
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
    viewport()->update();
    // The caret's rectangle moves on screen with the rows, though its place in the text does not.
    m_control.TellInputMethod();
}

ListMemo::Position ListMemo::RowsAway(Position p, qint64 rows, qreal& x) const
{
    const QStringView here = m_text.Line(p.Line);
    const LineRows hereRows = m_text.RowsOf(p.Line);
    const int row = RowOf(p);
    // The measured x goes back to the caller, who can pass it in again, so that a run of moves
    // through shorter rows keeps its column.
    if (x < 0) {
        const LaidRows laid = m_layout.LayOut(here, hereRows, row, 1);
        x = laid.Holds(row) ? laid.X(row, p.Column) : 0;
    }
    // Moves past either end stop at the first or last row: 10 rows up from row 3 gives row 0.
    const qint64 target =
        std::clamp<qint64>(m_text.RowsBefore(p.Line) + row + rows, 0, m_text.RowTotal() - 1);
    const auto [line, sub] = m_text.LineAtRow(target);
    const LaidRows there = m_layout.LayOut(m_text.Line(line), m_text.RowsOf(line), sub, 1);
    return {line, there.ColumnAt(std::min(sub, there.First() + there.Count() - 1), x)};
}

ListMemo::Position ListMemo::RowEdge(Position p, bool end) const
{
    const QStringView line = m_text.Line(p.Line);
    // In a line that wraps, a row "foo " spanning 0 to 4 ends at 3, before its space.
    const auto [start, stop] = m_layout.RowSpan(line, m_text.RowsOf(p.Line), RowOf(p));
    if (!end)
        return {p.Line, start};
    // A row that wraps after a space ends before it, so that what is typed there stays on it.
    if (stop < line.size() && stop > start && (line[stop - 1] == u' ' || line[stop - 1] == u'\t'))
        return {p.Line, stop - 1};
    // Where a long word is broken, this is also the next row's start; CaretAtRowEnd() tells the
    // two apart for the caret.
    return {p.Line, stop};
}

qint64 ListMemo::PageRows() const
{
    return std::max(1, verticalScrollBar()->pageStep());
}

void ListMemo::ScrollRows(qint64 rows)
{
    QScrollBar* bar = verticalScrollBar();
    // Clamped while still 64-bit, so that the cast to int cannot overflow.
    bar->setValue(static_cast<int>(std::clamp<qint64>(bar->value() + rows, 0, bar->maximum())));
}

bool ListMemo::Beyond(const QPoint& point) const
{
    return point.y() < 0 || point.y() >= viewport()->height();
}

ListMemo::Position ListMemo::DragPosition(const QPoint& point)
{
    // With rows of 20, a pointer 50 below the viewport scrolls 1 + 50 / 20 = 3 rows at each call.
    const int height = m_layout.RowHeight();
    QScrollBar* bar = verticalScrollBar();
    // Faster the farther the pointer is from the field.
    if (point.y() < 0)
        bar->setValue(bar->value() - 1 - (-point.y()) / height);
    else if (point.y() >= viewport()->height())
        bar->setValue(bar->value() + 1 + (point.y() - viewport()->height()) / height);
    // The point is brought back inside after scrolling, so the selection ends on a row at the
    // edge, not on one out of sight.
    return PositionAt({point.x(), std::clamp(point.y(), 0, viewport()->height() - 1)});
}

// --- Events ------------------------------------------------------------------------------------

bool ListMemo::event(QEvent* event)
{
    // The mouse and drops are the viewport's: what reaches the frame around it is not the text's.
    const bool onFrame =
        dynamic_cast<QSinglePointEvent*>(event) || dynamic_cast<QDropEvent*>(event);
    return (!onFrame && m_control.Handle(event)) || QAbstractScrollArea::event(event);
}

bool ListMemo::viewportEvent(QEvent* event)
{
    // What the control does not take goes to the base class, which passes the viewport's painting
    // and resizing on to the handlers above.
    return m_control.Handle(event) || QAbstractScrollArea::viewportEvent(event);
}

// The timer waits for the event loop, when the code that hid the window has returned. It is bound
// to the memo, so it does not fire if the memo is destroyed first.
void ListMemo::hideEvent(QHideEvent* event)
{
    QAbstractScrollArea::hideEvent(event);
    // Once the window is closed, the memory of what was made for it (the list's text, the
    // batch's list freed after the window's showing ends) goes back to the system.
    QTimer::singleShot(0, this, [] { ReleaseFreeMemory(); });
}

QVariant ListMemo::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // An invalid answer means that the control leaves the query to the base class.
    const QVariant answer = m_control.InputMethodQuery(query);
    return answer.isValid() ? answer : QAbstractScrollArea::inputMethodQuery(query);
}
