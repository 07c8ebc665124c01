#include "listmemo.h"

#include "clipboard.h"
#include "freememory.h"

#include <algorithm>
#include <cmath>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>

namespace {

// Space between the frame and the text, as in a classic edit field.
constexpr int Margin = 2;
// How often a drag past the field's edge scrolls it.
constexpr int AutoScrollMs = 50;
// Characters of context either side of the caret that cursor moves and input methods see in a
// long line, so that neither copies nor lays out the whole of it.
constexpr qsizetype Reach = 1024;

} // namespace

bool PrimarySelection::Supported() const
{
    return QGuiApplication::clipboard()->supportsSelection();
}

QString PrimarySelection::Text() const
{
    return QGuiApplication::clipboard()->text(QClipboard::Selection);
}

void PrimarySelection::Offer(const MemoExcerpt& text)
{
    m_offered = OfferSecretText([text] { return text.Text(); }, QClipboard::Selection);
}

void PrimarySelection::Withdraw()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (m_offered && clipboard->ownsSelection() &&
        clipboard->mimeData(QClipboard::Selection) == m_offered)
        clipboard->clear(QClipboard::Selection);
    m_offered = nullptr;
}

ListMemo::ListMemo(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

ListMemo::~ListMemo() = default;

// --- Text -------------------------------------------------------------------------------------

void ListMemo::SetText(QString text)
{
    UpdateMetrics();
    const QString before = QAccessible::isActive() ? Text() : QString();
    if (!m_text.SetText(std::move(text), m_layout.Measurer()))
        return;
    m_caret = m_anchor = Position{};
    m_preferredX = -1;
    m_steps.Clear();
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
    m_primary->Withdraw();
    ReleaseFreeMemory();
}

void ListMemo::Replace(Position from, Position to, const QString& text)
{
    UpdateMetrics();
    m_text.Replace(from, to, text, m_layout.Measurer());
}

// --- Layout -----------------------------------------------------------------------------------

qreal ListMemo::WrapWidth() const
{
    // From the widget's own geometry, which is right before the first showing, when the
    // viewport's is not yet.
    const int scrollBar = verticalScrollBar()->sizeHint().width();
    return std::max<qreal>(1, contentsRect().width() - scrollBar - 2 * Margin);
}

void ListMemo::UpdateMetrics()
{
    if (!m_layout.Update(font(), WrapWidth()))
        return;
    m_text.Remeasure(m_layout.Measurer());
    UpdateScrollBar();
    viewport()->update();
}

void ListMemo::UpdateScrollBar()
{
    const int visible = std::max(1, (contentsRect().height() - Margin) / m_layout.RowHeight());
    const qint64 maximum = std::max<qint64>(0, m_text.RowTotal() - visible);
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, static_cast<int>(std::min<qint64>(maximum, INT_MAX)));
    bar->setPageStep(visible);
    bar->setSingleStep(1);
}

int ListMemo::RowOf(Position p) const
{
    // Where a line wraps, the end of one row and the start of the next are the same place in
    // the text; after End the caret belongs to the row it was on.
    return m_layout.RowAt(m_text.Line(p.Line), m_text.RowsOf(p.Line), p.Column,
                          m_caretAtRowEnd && p == m_caret);
}

std::pair<qint64, qreal> ListMemo::CaretPlace() const
{
    const QStringView line = m_text.Line(m_caret.Line);
    const LineRows rows = m_text.RowsOf(m_caret.Line);
    const int row = RowOf(m_caret);
    const LaidRows laid = m_layout.LayOut(line, rows, row, 1);
    qreal x = 0;
    if (laid.Holds(row))
        x = laid.X(row, m_caret.Column);
    return {m_text.RowsBefore(m_caret.Line) + row, x};
}

QRect ListMemo::CaretRect() const
{
    const auto [row, x] = CaretPlace();
    const qint64 rowIndex = row - verticalScrollBar()->value();
    const int height = m_layout.RowHeight();
    return QRect(Margin + static_cast<int>(x), Margin + static_cast<int>(rowIndex * height), 1,
                 height);
}

QRect ListMemo::CharacterRect(Position p) const
{
    const QStringView line = m_text.Line(p.Line);
    const LineRows rows = m_text.RowsOf(p.Line);
    const int row = m_layout.RowAt(line, rows, p.Column, false);
    const LaidRows laid = m_layout.LayOut(line, rows, row, 1);
    if (!laid.Holds(row))
        return QRect();
    const qreal left = laid.X(row, p.Column);
    const qreal right = p.Column < line.size() ? laid.X(row, p.Column + 1) : left + 1;
    const int height = m_layout.RowHeight();
    const qint64 rowIndex = m_text.RowsBefore(p.Line) + row - verticalScrollBar()->value();
    return QRect(Margin + static_cast<int>(left), Margin + static_cast<int>(rowIndex * height),
                 std::max(1, static_cast<int>(std::ceil(right - left))), height);
}

ListMemo::Position ListMemo::PositionAt(const QPoint& point) const
{
    const int height = m_layout.RowHeight();
    const qint64 row = std::max<qint64>(0, verticalScrollBar()->value() +
                                               std::floor(double(point.y() - Margin) / height));
    if (row >= m_text.RowTotal())
        return m_text.End();
    const auto [line, sub] = m_text.LineAtRow(row);
    const LaidRows laid = m_layout.LayOut(m_text.Line(line), m_text.RowsOf(line), sub, 1);
    return {line,
            laid.ColumnAt(std::min(sub, laid.First() + laid.Count() - 1), point.x() - Margin)};
}

void ListMemo::EnsureCaretVisible()
{
    const qint64 row = m_text.RowsBefore(m_caret.Line) + RowOf(m_caret);
    QScrollBar* bar = verticalScrollBar();
    if (row < bar->value())
        bar->setValue(static_cast<int>(row));
    else if (row >= bar->value() + bar->pageStep())
        bar->setValue(static_cast<int>(row - bar->pageStep() + 1));
}

bool ListMemo::ShowsSelection() const
{
    // A context menu takes the focus while it is open, and acts on the selection it shows.
    return hasFocus() || (QApplication::activePopupWidget() &&
                          QApplication::activePopupWidget()->parentWidget() == this);
}

void ListMemo::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const int height = m_layout.RowHeight();
    const auto [selFrom, selTo] = Selection();
    const bool selection = HasSelection() && ShowsSelection();
    auto [line, sub] = m_text.LineAtRow(verticalScrollBar()->value());
    const int visibleRows = viewport()->height() / height + 2;
    // The top of the current line's first row, which may be above the viewport.
    qint64 top = Margin - qint64(sub) * height;
    const QPalette& pal = palette();
    QTextCharFormat selected;
    selected.setBackground(pal.brush(QPalette::Active, QPalette::Highlight));
    selected.setForeground(pal.brush(QPalette::Active, QPalette::HighlightedText));
    painter.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));

    for (int drawn = 0; line < m_text.LineCount() && drawn < visibleRows; ++line, sub = 0) {
        const QStringView text = m_text.Line(line);
        const LineRows rows = m_text.RowsOf(line);
        const LaidRows laid = m_layout.LayOut(text, rows, sub, visibleRows - drawn);
        const qreal y = static_cast<qreal>(top + qint64(laid.First()) * height);
        qsizetype from = 0, to = 0;
        if (selection && selFrom.Line <= line && line <= selTo.Line) {
            from = line == selFrom.Line ? selFrom.Column : 0;
            to = line == selTo.Line ? selTo.Column : text.size();
        }
        laid.Draw(&painter, QPointF(Margin, y), from, to, selected);
        const int lastRow = laid.First() + laid.Count() - 1;
        if (selection && lastRow == rows.Rows - 1 && line >= selFrom.Line && line < selTo.Line) {
            // A selected line break shows as one selected space at the line's end.
            painter.fillRect(QRectF(Margin + laid.Width(lastRow),
                                    y + (lastRow - laid.First()) * height, 4, height),
                             selected.background());
        }
        if (m_blink.Shown() && line == m_caret.Line) {
            const int row = RowOf(m_caret);
            if (laid.Holds(row))
                painter.fillRect(QRectF(Margin + laid.X(row, m_caret.Column),
                                        y + (row - laid.First()) * height, 1, height),
                                 pal.text());
        }
        drawn += laid.First() + laid.Count() - sub;
        top += qint64(rows.Rows) * height;
    }
}

void ListMemo::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateMetrics();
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
}

// --- Editing ----------------------------------------------------------------------------------

std::pair<ListMemo::Position, ListMemo::Position> ListMemo::Selection() const
{
    return std::minmax(m_anchor, m_caret);
}

QString ListMemo::SelectedText() const
{
    const auto [from, to] = Selection();
    return m_text.Between(from, to);
}

void ListMemo::SelectAll()
{
    m_preferredX = -1;
    m_caretAtRowEnd = false;
    m_anchor = Position{};
    m_caret = m_text.End();
    viewport()->update();
    SelectionMoved();
}

void ListMemo::SetCaret(Position caret, bool keepAnchor)
{
    m_preferredX = -1;
    PlaceCaret(caret, keepAnchor, false);
}

void ListMemo::PlaceCaret(Position caret, bool keepAnchor, bool atRowEnd)
{
    caret.Line = std::clamp<qint64>(caret.Line, 0, m_text.LineCount() - 1);
    caret.Column = std::clamp<qsizetype>(caret.Column, 0, m_text.Line(caret.Line).size());
    m_caret = caret;
    m_caretAtRowEnd = atRowEnd;
    if (!keepAnchor)
        m_anchor = caret;
    EnsureCaretVisible();
    RestartBlink();
    viewport()->update();
    // A drag offers its selection once, when it ends.
    if (!m_selecting)
        SelectionMoved();
}

void ListMemo::SelectionMoved()
{
    if (HasSelection() && m_primary->Supported()) {
        const auto [from, to] = Selection();
        m_primary->Offer(m_text.Excerpt(from, to));
    }
    if (!QAccessible::isActive())
        return;
    QAccessibleTextCursorEvent moved(this, static_cast<int>(m_text.OffsetOf(m_caret)));
    QAccessible::updateAccessibility(&moved);
    const auto [from, to] = Selection();
    QAccessibleTextSelectionEvent selected(this, static_cast<int>(m_text.OffsetOf(from)),
                                           static_cast<int>(m_text.OffsetOf(to)));
    QAccessible::updateAccessibility(&selected);
}

void ListMemo::SetPrimarySelection(PrimarySelection* selection)
{
    m_primary = selection ? selection : &m_clipboardSelection;
}

void ListMemo::EditText(Position from, Position to, const QString& text, EditRun run)
{
    QString removed = m_text.Between(from, to);
    if (removed.isEmpty() && text.isEmpty())
        return;
    ReplaceTelling(from, to, removed, text);
    m_steps.Record(from, to, std::move(removed), text, run);
    m_caret = m_anchor = MemoText::EndOf(from, text);
    Changed();
}

void ListMemo::ReplaceTelling(Position from, Position to, const QString& removed,
                              const QString& text)
{
    if (!QAccessible::isActive())
        return Replace(from, to, text);
    QAccessibleTextUpdateEvent event(this, static_cast<int>(m_text.OffsetOf(from)), removed, text);
    Replace(from, to, text);
    QAccessible::updateAccessibility(&event);
}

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
    // Most pasted text has no carriage return, and looking for one is far cheaper than Qt's
    // search for the pair.
    if (text.contains(u'\r'))
        text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    const auto [from, to] = Selection();
    EditText(from, to, text, typing && !HasSelection() ? EditRun::Typing : EditRun::None);
}

void ListMemo::DeleteSelection()
{
    const auto [from, to] = Selection();
    EditText(from, to, QString());
}

void ListMemo::DeleteNext(bool forward, bool word)
{
    if (HasSelection())
        return DeleteSelection();
    const Position other = forward ? MoveRight(m_caret, word) : MoveLeft(m_caret, word);
    EditText(std::min(other, m_caret), std::max(other, m_caret), QString(),
             forward ? EditRun::Deleting : EditRun::Backspacing);
}

void ListMemo::Copy() const
{
    if (!HasSelection())
        return;
    const auto [from, to] = Selection();
    OfferSecretText([text = m_text.Excerpt(from, to)] { return text.Text(); },
                    QClipboard::Clipboard);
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
    Replayed(m_steps.Undo([this](Position from, const QString& now, const QString& then) {
        ReplaceTelling(from, MemoText::EndOf(from, now), now, then);
    }));
}

void ListMemo::Redo()
{
    Replayed(m_steps.Redo([this](Position from, const QString& now, const QString& then) {
        ReplaceTelling(from, MemoText::EndOf(from, now), now, then);
    }));
}

void ListMemo::Replayed(std::optional<Position> caret)
{
    if (!caret)
        return;
    m_caret = m_anchor = *caret;
    Changed();
}

ListMemo::Position ListMemo::MoveLeft(Position p, bool word) const
{
    if (p.Column == 0)
        return p.Line > 0 ? Position{p.Line - 1, m_text.Line(p.Line - 1).size()} : p;
    return {p.Line, PreviousCursorPlace(m_text.Line(p.Line), p.Column, word)};
}

ListMemo::Position ListMemo::MoveRight(Position p, bool word) const
{
    const QStringView line = m_text.Line(p.Line);
    if (p.Column >= line.size())
        return p.Line + 1 < m_text.LineCount() ? Position{p.Line + 1, 0} : p;
    return {p.Line, NextCursorPlace(line, p.Column, word)};
}

ListMemo::Position ListMemo::MoveVertically(Position p, qint64 rows)
{
    const QStringView here = m_text.Line(p.Line);
    const LineRows hereRows = m_text.RowsOf(p.Line);
    const int row = RowOf(p);
    if (m_preferredX < 0) {
        const LaidRows laid = m_layout.LayOut(here, hereRows, row, 1);
        m_preferredX = laid.Holds(row) ? laid.X(row, p.Column) : 0;
    }
    const qint64 target =
        std::clamp<qint64>(m_text.RowsBefore(p.Line) + row + rows, 0, m_text.RowTotal() - 1);
    const auto [line, sub] = m_text.LineAtRow(target);
    const LaidRows there = m_layout.LayOut(m_text.Line(line), m_text.RowsOf(line), sub, 1);
    return {line, there.ColumnAt(std::min(sub, there.First() + there.Count() - 1), m_preferredX)};
}

ListMemo::Position ListMemo::RowEdge(Position p, bool end) const
{
    const QStringView line = m_text.Line(p.Line);
    const auto [start, stop] = m_layout.RowSpan(line, m_text.RowsOf(p.Line), RowOf(p));
    if (!end)
        return {p.Line, start};
    // A row that wraps after a space ends before it, so that what is typed there stays on it.
    if (stop < line.size() && stop > start && (line[stop - 1] == u' ' || line[stop - 1] == u'\t'))
        return {p.Line, stop - 1};
    return {p.Line, stop};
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
         [&] { return m_text.End(); }},
    };
    // clang-format on
    for (const Move& move : moves) {
        const bool select = event->matches(move.Select);
        if (!select && !event->matches(move.Key))
            continue;
        if (!move.Vertical)
            m_preferredX = -1;
        const Position to = move.To();
        // Where a row ends inside a word, its end is the next row's start: the caret stays on
        // the row it was moved to the end of.
        const QStringView line = m_text.Line(to.Line);
        const bool rowEnd = move.Key == QKeySequence::MoveToEndOfLine && to.Column < line.size() &&
                            line[to.Column] != u' ' && line[to.Column] != u'\t';
        PlaceCaret(to, select, rowEnd);
        return;
    }

    if (RunEditCommand(this, event)) {
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::InsertParagraphSeparator) ||
        event->matches(QKeySequence::InsertLineSeparator)) {
        Insert(QStringLiteral("\n"), true);
        event->accept();
        return;
    }
    const QString text = TypedText(event);
    if (text.isEmpty()) {
        event->ignore();
        return;
    }
    Insert(text, true);
    event->accept();
}

void ListMemo::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty())
        Insert(event->commitString(), true);
    event->accept();
}

QVariant ListMemo::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // An input method sees the caret's line, or its neighbourhood in a long line.
    const QStringView line = m_text.Line(m_caret.Line);
    const qsizetype from = std::max<qsizetype>(0, m_caret.Column - Reach);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return CaretRect().translated(viewport()->pos());
    case Qt::ImCursorPosition:
        return static_cast<int>(m_caret.Column - from);
    case Qt::ImSurroundingText:
        return line.sliced(from, std::min(line.size(), m_caret.Column + Reach) - from).toString();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// --- Mouse, focus, caret -----------------------------------------------------------------------

void ListMemo::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_tripleClick.isActive() &&
        (event->position().toPoint() - m_tripleClickAt).manhattanLength() <
            QApplication::startDragDistance()) {
        // The third click of three selects the whole line.
        m_tripleClick.stop();
        const Position at = PositionAt(event->position().toPoint());
        m_anchor = {at.Line, 0};
        SetCaret({at.Line, m_text.Line(at.Line).size()}, true);
        return;
    }
    m_selecting = true;
    SetCaret(PositionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void ListMemo::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_selecting || !(event->buttons() & Qt::LeftButton))
        return;
    m_dragAt = event->position().toPoint();
    // Above or below the field the text keeps scrolling while the pointer stays there.
    if (m_dragAt.y() < 0 || m_dragAt.y() >= viewport()->height()) {
        if (!m_autoScroll.isActive())
            m_autoScroll.start(AutoScrollMs, this);
    } else {
        m_autoScroll.stop();
    }
    DragTo(m_dragAt);
}

void ListMemo::DragTo(QPoint point)
{
    const int height = m_layout.RowHeight();
    QScrollBar* bar = verticalScrollBar();
    // Faster the farther the pointer is from the field.
    if (point.y() < 0)
        bar->setValue(bar->value() - 1 - (-point.y()) / height);
    else if (point.y() >= viewport()->height())
        bar->setValue(bar->value() + 1 + (point.y() - viewport()->height()) / height);
    point.setY(std::clamp(point.y(), 0, viewport()->height() - 1));
    SetCaret(PositionAt(point), true);
}

void ListMemo::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_selecting) {
        m_selecting = false;
        m_autoScroll.stop();
        SelectionMoved();
    } else if (event->button() == Qt::MiddleButton && m_primary->Supported()) {
        // As every X11 text field: the primary selection goes in where the pointer is.
        const QString text = m_primary->Text();
        if (text.isEmpty())
            return;
        SetCaret(PositionAt(event->position().toPoint()));
        InsertText(text);
    }
}

void ListMemo::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Position at = PositionAt(event->position().toPoint());
    const QStringView text = m_text.Line(at.Line);
    auto isWord = [&](qsizetype i) {
        return text[i].isLetterOrNumber() || text[i] == u'_';
    };
    qsizetype start = at.Column, end = at.Column;
    while (start > 0 && isWord(start - 1))
        --start;
    while (end < text.size() && isWord(end))
        ++end;
    m_anchor = {at.Line, start};
    SetCaret({at.Line, end}, true);
    m_tripleClickAt = event->position().toPoint();
    m_tripleClick.start(QApplication::doubleClickInterval(), this);
}

void ListMemo::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = CreateEditMenuFor(this, m_steps);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void ListMemo::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
    viewport()->update();
}

void ListMemo::hideEvent(QHideEvent* event)
{
    QAbstractScrollArea::hideEvent(event);
    // Once the window is closed, the memory of what was made for it (the list's text, the
    // batch's list freed after the window's showing ends) goes back to the system.
    QTimer::singleShot(0, this, [] { ReleaseFreeMemory(); });
}

void ListMemo::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_blink.Stop();
    // The selection is no longer painted.
    viewport()->update();
}

void ListMemo::RestartBlink()
{
    m_blink.Restart(this, hasFocus());
}

void ListMemo::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_tripleClick.timerId()) {
        m_tripleClick.stop();
        return;
    }
    if (event->timerId() == m_autoScroll.timerId()) {
        DragTo(m_dragAt);
        return;
    }
    if (!m_blink.Toggled(event->timerId()))
        return QAbstractScrollArea::timerEvent(event);
    viewport()->update(CaretRect().adjusted(-1, 0, 1, 0));
}
