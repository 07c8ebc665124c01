#include "ownsetedit.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTextLayout>
#include <QTimerEvent>

namespace {

// Space between the field's edge and its text, as in a line edit without a frame of its own.
constexpr int Margin = 2;
// The most characters laid out at once. Characters with no width (a soft hyphen) could otherwise
// put a whole pasted text in sight.
constexpr qsizetype MostShown = 4096;
// Characters of context either side of the caret that input methods see.
constexpr qsizetype Reach = 1024;
// How often a drag past the field's edge scrolls it.
constexpr int AutoScrollMs = 50;

QString Composed(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

} // namespace

OwnSetEdit::OwnSetEdit(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
    setCursor(Qt::IBeamCursor);
    setBackgroundRole(QPalette::Base);
    m_font = font();
    m_font.setKerning(false);
}

OwnSetEdit::~OwnSetEdit() = default;

void OwnSetEdit::SetCharacterFilter(CharacterFilter keep)
{
    m_keep = keep ? std::move(keep) : [](QStringView text) {
        return text.toString();
    };
}

// --- Text and edits ---------------------------------------------------------------------------

void OwnSetEdit::SetText(const QString& text)
{
    EditText(0, m_text.size(), text);
}

void OwnSetEdit::Insert(const QString& text)
{
    const auto [from, to] = Selection();
    EditText(from, to, text);
}

void OwnSetEdit::AppendSelected(const QString& text)
{
    const qsizetype end = m_text.size();
    EditText(end, end, text);
    m_anchor = end;
    m_caret = m_text.size();
    update();
    SelectionMoved(false);
}

void OwnSetEdit::Typed(const QString& text, qsizetype from, qsizetype to)
{
    // A character the field cannot hold changes nothing, and brings back no completion.
    if (EditText(from, to, text, from != to ? EditRun::None : EditRun::Typing))
        emit typed();
}

bool OwnSetEdit::EditText(qsizetype from, qsizetype to, QString text, EditRun run)
{
    // Only the new characters are looked at, with the one before them: a combining mark typed or
    // pasted after a letter makes one letter with it, as "е" + U+0308 makes "ё".
    // A mark that makes a letter the filter drops ("x" + U+0308 in Windows-1251) is dropped, the
    // letter kept.
    if (from > 0 && !text.isEmpty()) {
        const QChar before = m_text[from - 1];
        const QString composed = Composed(QString(before) + text);
        const bool madeOne = composed[0] != before;
        if (madeOne && !m_keep(composed.first(1)).isEmpty()) {
            --from;
            text = m_keep(composed);
        } else {
            text = m_keep(QStringView(composed).sliced(1));
        }
    } else {
        text = m_keep(Composed(text));
    }
    QString removed = m_text.mid(from, to - from);
    if (removed.isEmpty() && text.isEmpty())
        return false;
    Replace(from, to - from, text);
    m_steps.Record(from, to, std::move(removed), text, run);
    m_caret = m_anchor = from + text.size();
    Changed();
    return true;
}

void OwnSetEdit::Replace(qsizetype from, qsizetype length, const QString& text)
{
    if (!QAccessible::isActive()) {
        m_text.replace(from, length, text);
        return;
    }
    QAccessibleTextUpdateEvent event(this, static_cast<int>(from), m_text.mid(from, length), text);
    m_text.replace(from, length, text);
    QAccessible::updateAccessibility(&event);
}

void OwnSetEdit::Changed()
{
    EnsureCaretVisible();
    RestartBlink();
    update();
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent moved(this, static_cast<int>(m_caret));
        QAccessible::updateAccessibility(&moved);
    }
}

void OwnSetEdit::DeleteSelection()
{
    const auto [from, to] = Selection();
    EditText(from, to, QString());
}

void OwnSetEdit::DeleteNext(bool forward, bool word)
{
    if (HasSelection())
        return DeleteSelection();
    const qsizetype other = forward ? NextCursorPlace(m_text, m_caret, word)
                                    : PreviousCursorPlace(m_text, m_caret, word);
    EditText(std::min(other, m_caret), std::max(other, m_caret), QString(),
             forward ? EditRun::Deleting : EditRun::Backspacing);
}

void OwnSetEdit::Copy() const
{
    if (HasSelection())
        QGuiApplication::clipboard()->setText(SelectedText());
}

void OwnSetEdit::Cut()
{
    if (!HasSelection())
        return;
    Copy();
    DeleteSelection();
}

void OwnSetEdit::Paste()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty())
        Insert(text);
}

void OwnSetEdit::Undo()
{
    Replayed(m_steps.Undo([this](qsizetype from, const QString& now, const QString& then) {
        Replace(from, now.size(), then);
    }));
}

void OwnSetEdit::Redo()
{
    Replayed(m_steps.Redo([this](qsizetype from, const QString& now, const QString& then) {
        Replace(from, now.size(), then);
    }));
}

void OwnSetEdit::Replayed(std::optional<qsizetype> caret)
{
    if (!caret)
        return;
    m_caret = m_anchor = *caret;
    Changed();
}

// --- Caret and selection -----------------------------------------------------------------------

std::pair<qsizetype, qsizetype> OwnSetEdit::Selection() const
{
    return std::minmax(m_caret, m_anchor);
}

QString OwnSetEdit::SelectedText() const
{
    const auto [from, to] = Selection();
    return m_text.mid(from, to - from);
}

void OwnSetEdit::SelectAll()
{
    SelectAllToTypeOver();
    SelectionMoved();
}

void OwnSetEdit::SelectAllToTypeOver()
{
    m_anchor = 0;
    m_caret = m_text.size();
    EnsureCaretVisible();
    update();
    SelectionMoved(false);
}

void OwnSetEdit::SetCaret(qsizetype caret, bool keepAnchor)
{
    m_caret = std::clamp<qsizetype>(caret, 0, m_text.size());
    if (!keepAnchor)
        m_anchor = m_caret;
    EnsureCaretVisible();
    RestartBlink();
    update();
    // A drag offers its selection once, when it ends.
    if (!m_selecting)
        SelectionMoved();
}

void OwnSetEdit::SelectionMoved(bool offer)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (offer && HasSelection() && clipboard->supportsSelection())
        clipboard->setText(SelectedText(), QClipboard::Selection);
    if (!QAccessible::isActive())
        return;
    QAccessibleTextCursorEvent moved(this, static_cast<int>(m_caret));
    QAccessible::updateAccessibility(&moved);
    const auto [from, to] = Selection();
    QAccessibleTextSelectionEvent selected(this, static_cast<int>(from), static_cast<int>(to));
    QAccessible::updateAccessibility(&selected);
}

// --- What is in sight --------------------------------------------------------------------------

qreal OwnSetEdit::Advance(QChar c) const
{
    auto found = m_advances.constFind(c.unicode());
    if (found == m_advances.cend())
        found = m_advances.insert(c.unicode(), QFontMetricsF(m_font).horizontalAdvance(c));
    return *found;
}

qreal OwnSetEdit::Width(qsizetype from, qsizetype to, qreal limit) const
{
    qreal width = 0;
    for (qsizetype i = from; i < to && width <= limit; ++i)
        width += Advance(m_text[i]);
    return width;
}

qreal OwnSetEdit::TextWidth() const
{
    return std::max(1, width() - 2 * Margin);
}

qreal OwnSetEdit::CaretRoom() const
{
    // The caret after the last character takes a pixel of its own, and text being composed the
    // room it needs.
    const qreal composed = Composing() ? QFontMetricsF(m_font).horizontalAdvance(m_preedit) : 0;
    return TextWidth() - 1 - composed;
}

qsizetype OwnSetEdit::FirstFitting(qsizetype end) const
{
    const qreal room = CaretRoom();
    qsizetype first = end;
    qreal width = 0;
    while (first > 0 && end - first < MostShown) {
        const qreal advance = Advance(m_text[first - 1]);
        if (width + advance > room)
            break;
        width += advance;
        --first;
    }
    return first;
}

void OwnSetEdit::EnsureCaretVisible()
{
    const qreal room = CaretRoom();
    if (m_caret < m_first)
        m_first = m_caret;
    else if (m_caret - m_first > MostShown || Width(m_first, m_caret, room) > room)
        m_first = FirstFitting(m_caret);
    // No characters stay hidden at the start while there is room after the end.
    const qsizetype size = m_text.size();
    if (m_first > 0 && size - m_first < MostShown && Width(m_first, size, room) <= room)
        m_first = FirstFitting(size);
}

qsizetype OwnSetEdit::ShownEnd() const
{
    const qreal room = TextWidth();
    qsizetype end = m_first;
    const qsizetype last = std::min(m_text.size(), m_first + MostShown);
    // The character cut by the right edge is shown in part.
    for (qreal width = 0; end < last && width < room; ++end)
        width += Advance(m_text[end]);
    return end;
}

std::unique_ptr<QTextLayout> OwnSetEdit::LayOutShown() const
{
    auto layout =
        std::make_unique<QTextLayout>(m_text.mid(m_first, ShownEnd() - m_first), m_font, this);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    const qsizetype shown = layout->text().size();
    if (Composing() && m_caret >= m_first && m_caret <= m_first + shown) {
        const int at = static_cast<int>(m_caret - m_first);
        layout->setPreeditArea(at, m_preedit);
        QList<QTextLayout::FormatRange> formats;
        for (const QInputMethodEvent::Attribute& attribute : m_preeditFormats) {
            QTextLayout::FormatRange range;
            range.start = at + attribute.start;
            range.length = attribute.length;
            range.format = attribute.value.value<QTextFormat>().toCharFormat();
            formats.append(range);
        }
        if (formats.isEmpty()) {
            QTextLayout::FormatRange range;
            range.start = at;
            range.length = static_cast<int>(m_preedit.size());
            range.format.setFontUnderline(true);
            formats.append(range);
        }
        layout->setFormats(formats);
    }
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setNumColumns(static_cast<int>(shown + (Composing() ? m_preedit.size() : 0)));
    line.setPosition(QPointF(0, 0));
    layout->endLayout();
    return layout;
}

QPointF OwnSetEdit::TextOrigin() const
{
    // Centred as a line edit centres its text.
    const QFontMetrics metrics(m_font);
    return QPointF(Margin, (height() - metrics.height() + 1) / 2);
}

int OwnSetEdit::Column(qsizetype offset) const
{
    const bool afterComposed = Composing() && offset >= m_caret;
    return static_cast<int>(offset - m_first + (afterComposed ? m_preedit.size() : 0));
}

int OwnSetEdit::CaretColumn() const
{
    return static_cast<int>(m_caret - m_first + (Composing() ? m_preeditCursor : 0));
}

QRect OwnSetEdit::CharacterRect(qsizetype offset) const
{
    const qsizetype end = ShownEnd();
    if (offset < m_first || offset > end)
        return QRect();
    const auto layout = LayOutShown();
    const QTextLine line = layout->lineAt(0);
    const QPointF origin = TextOrigin();
    const qreal left = line.cursorToX(Column(offset));
    const qreal right = offset < end ? line.cursorToX(Column(offset) + 1) : left + 1;
    return QRect(static_cast<int>(origin.x() + left), static_cast<int>(origin.y()),
                 std::max(1, static_cast<int>(std::ceil(right - left))),
                 static_cast<int>(std::ceil(line.height())));
}

qsizetype OwnSetEdit::OffsetAt(const QPoint& point) const
{
    const auto layout = LayOutShown();
    const int column = layout->lineAt(0).xToCursor(point.x() - TextOrigin().x());
    const int caret = static_cast<int>(m_caret - m_first);
    // A point on the text being composed is the caret's place.
    if (Composing() && column > caret)
        return std::max<qsizetype>(m_caret, m_first + column - m_preedit.size());
    return m_first + column;
}

bool OwnSetEdit::ShowsSelection() const
{
    // A context menu takes the focus while it is open, and acts on the selection it shows.
    return hasFocus() || (QApplication::activePopupWidget() &&
                          QApplication::activePopupWidget()->parentWidget() == this);
}

void OwnSetEdit::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.fillRect(rect(), pal.brush(QPalette::Base));
    const auto layout = LayOutShown();
    const QPointF origin = TextOrigin();
    QList<QTextLayout::FormatRange> selections;
    const auto [from, to] = Selection();
    const qsizetype shown = layout->text().size() - (Composing() ? m_preedit.size() : 0);
    if (HasSelection() && ShowsSelection() && to > m_first && from < m_first + shown) {
        QTextLayout::FormatRange range;
        range.start = Column(std::max(from, m_first));
        range.length = Column(std::min(to, m_first + shown)) - range.start;
        range.format.setBackground(pal.brush(QPalette::Highlight));
        range.format.setForeground(pal.brush(QPalette::HighlightedText));
        selections.append(range);
    }
    painter.setPen(pal.color(QPalette::Text));
    layout->draw(&painter, origin, selections, rect());
    if (m_blink.Shown() && hasFocus() && m_caret >= m_first && m_caret <= m_first + shown)
        layout->drawCursor(&painter, origin, CaretColumn(), 1);
    if (m_dropAt >= m_first && m_dropAt <= m_first + shown)
        layout->drawCursor(&painter, origin, Column(m_dropAt), 1);
}

void OwnSetEdit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    EnsureCaretVisible();
}

void OwnSetEdit::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_font = font();
        m_font.setKerning(false);
        m_advances.clear();
        EnsureCaretVisible();
        update();
    }
}

QSize OwnSetEdit::sizeHint() const
{
    const QFontMetrics metrics(m_font);
    return QSize(17 * metrics.horizontalAdvance(u'x') + 2 * Margin, metrics.height() + 2);
}

// --- Keys and input methods --------------------------------------------------------------------

void OwnSetEdit::keyPressEvent(QKeyEvent* event)
{
    struct Move
    {
        QKeySequence::StandardKey Key;
        QKeySequence::StandardKey Select;
        std::function<qsizetype(bool select)> To;
    };
    const qsizetype p = m_caret;
    const qsizetype end = m_text.size();
    // Left or Right without Shift leaves a selection at its edge, as Windows' fields do.
    const auto [from, to] = Selection();
    const bool selection = HasSelection();
    // clang-format off
    const Move moves[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, [&](bool select) { return selection && !select ? to : NextCursorPlace(m_text, p, false); }},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, [&](bool select) { return selection && !select ? from : PreviousCursorPlace(m_text, p, false); }},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, [&](bool) { return NextCursorPlace(m_text, p, true); }},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, [&](bool) { return PreviousCursorPlace(m_text, p, true); }},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, [](bool) { return qsizetype(0); }},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, [&](bool) { return end; }},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, [](bool) { return qsizetype(0); }},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, [&](bool) { return end; }},
    };
    // clang-format on
    for (const Move& move : moves) {
        const bool select = event->matches(move.Select);
        if (!select && !event->matches(move.Key))
            continue;
        SetCaret(move.To(select), select);
        return;
    }

    if (RunEditCommand(this, event)) {
        event->accept();
        return;
    }
    const QString text = TypedText(event);
    if (text.isEmpty()) {
        // Up, Down, F4, Enter and the rest are the box's and the window's.
        event->ignore();
        return;
    }
    Typed(text, from, to);
    event->accept();
}

bool OwnSetEdit::event(QEvent* event)
{
    // The field's own keys are not taken as shortcuts by the window around it.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        static const QKeySequence::StandardKey ours[] = {QKeySequence::MoveToNextChar,
                                                         QKeySequence::MoveToPreviousChar,
                                                         QKeySequence::MoveToNextWord,
                                                         QKeySequence::MoveToPreviousWord,
                                                         QKeySequence::MoveToStartOfLine,
                                                         QKeySequence::MoveToEndOfLine,
                                                         QKeySequence::SelectNextChar,
                                                         QKeySequence::SelectPreviousChar,
                                                         QKeySequence::SelectNextWord,
                                                         QKeySequence::SelectPreviousWord,
                                                         QKeySequence::SelectStartOfLine,
                                                         QKeySequence::SelectEndOfLine,
                                                         QKeySequence::SelectAll,
                                                         QKeySequence::Copy,
                                                         QKeySequence::Cut,
                                                         QKeySequence::Paste,
                                                         QKeySequence::Undo,
                                                         QKeySequence::Redo,
                                                         QKeySequence::Delete,
                                                         QKeySequence::DeleteEndOfWord,
                                                         QKeySequence::DeleteStartOfWord};
        const bool typing = !key->text().isEmpty() && key->text().at(0).isPrint() &&
                            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (typing || std::any_of(std::begin(ours), std::end(ours),
                                  [&](auto standard) { return key->matches(standard); })) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void OwnSetEdit::inputMethodEvent(QInputMethodEvent* event)
{
    auto [from, to] = Selection();
    // An input method may replace text about the caret as it commits.
    if (event->replacementLength() > 0 || event->replacementStart() != 0) {
        from = std::clamp<qsizetype>(m_caret + event->replacementStart(), 0, m_text.size());
        to = std::clamp<qsizetype>(from + event->replacementLength(), from, m_text.size());
    }
    if (!event->commitString().isEmpty() || from != to)
        Typed(event->commitString(), from, to);
    // What it is composing is shown at the caret, in place of the selection.
    const QString preedit = event->preeditString();
    if (!preedit.isEmpty() && HasSelection())
        DeleteSelection();
    m_preedit = preedit;
    m_preeditCursor = static_cast<int>(preedit.size());
    m_preeditFormats.clear();
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor)
            m_preeditCursor = std::clamp(attribute.start, 0, static_cast<int>(preedit.size()));
        else if (attribute.type == QInputMethodEvent::TextFormat &&
                 attribute.value.value<QTextFormat>().isCharFormat())
            m_preeditFormats.append(attribute);
    }
    EnsureCaretVisible();
    update();
    event->accept();
}

QVariant OwnSetEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // An input method sees the neighbourhood of the caret, not the whole of a long text.
    const qsizetype from = std::max<qsizetype>(0, m_caret - Reach);
    switch (query) {
    case Qt::ImEnabled:
        return isEnabled();
    case Qt::ImCursorRectangle: {
        const auto layout = LayOutShown();
        const QTextLine line = layout->lineAt(0);
        const QPointF origin = TextOrigin();
        return QRect(static_cast<int>(origin.x() + line.cursorToX(CaretColumn())),
                     static_cast<int>(origin.y()), 1, static_cast<int>(std::ceil(line.height())));
    }
    case Qt::ImFont:
        return m_font;
    case Qt::ImCursorPosition:
        return static_cast<int>(m_caret - from);
    case Qt::ImAnchorPosition:
        return static_cast<int>(std::clamp(m_anchor, from, m_caret + Reach) - from);
    case Qt::ImSurroundingText:
        return m_text.mid(from, std::min(m_text.size(), m_caret + Reach) - from);
    case Qt::ImCurrentSelection:
        return SelectedText();
    default:
        return QWidget::inputMethodQuery(query);
    }
}

// --- Mouse, focus, caret -----------------------------------------------------------------------

void OwnSetEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A click ends what an input method is composing, as typed.
    if (Composing())
        QGuiApplication::inputMethod()->commit();
    const QPoint at = event->position().toPoint();
    if (m_tripleClick.isActive() &&
        (at - m_tripleClickAt).manhattanLength() < QApplication::startDragDistance()) {
        // The third click of three selects the whole text.
        m_tripleClick.stop();
        SelectAll();
        return;
    }
    const auto [from, to] = Selection();
    const qsizetype offset = OffsetAt(at);
    if (HasSelection() && !(event->modifiers() & Qt::ShiftModifier) && offset > from &&
        offset < to) {
        // On the selection: a drag takes it elsewhere, a click puts the caret there.
        m_mayDrag = true;
        m_pressAt = at;
        return;
    }
    m_selecting = true;
    SetCaret(offset, event->modifiers() & Qt::ShiftModifier);
}

void OwnSetEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (m_mayDrag && (event->buttons() & Qt::LeftButton)) {
        if ((event->position().toPoint() - m_pressAt).manhattanLength() >=
            QApplication::startDragDistance()) {
            m_mayDrag = false;
            StartDrag();
        }
        return;
    }
    if (!m_selecting || !(event->buttons() & Qt::LeftButton))
        return;
    m_dragAt = event->position().toPoint();
    // Beside the field the text keeps scrolling while the pointer stays there.
    if (m_dragAt.x() < 0 || m_dragAt.x() >= width()) {
        if (!m_autoScroll.isActive())
            m_autoScroll.start(AutoScrollMs, this);
    } else {
        m_autoScroll.stop();
    }
    DragTo(m_dragAt);
}

void OwnSetEdit::DragTo(QPoint point)
{
    if (point.x() < 0)
        SetCaret(m_first - 1, true);
    else if (point.x() >= width())
        SetCaret(ShownEnd() + 1, true);
    else
        SetCaret(OffsetAt(point), true);
}

void OwnSetEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::LeftButton && m_mayDrag) {
        m_mayDrag = false;
        SetCaret(OffsetAt(event->position().toPoint()));
    } else if (event->button() == Qt::LeftButton && m_selecting) {
        m_selecting = false;
        m_autoScroll.stop();
        SelectionMoved();
    } else if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        // As every X11 text field: the primary selection goes in where the pointer is.
        const QString text = clipboard->text(QClipboard::Selection);
        if (text.isEmpty())
            return;
        SetCaret(OffsetAt(event->position().toPoint()));
        Insert(text);
    }
}

void OwnSetEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The word under the pointer by the same rule as Ctrl+arrows, so that a run of symbols is a
    // word too; the spaces after it stay out.
    const qsizetype at = OffsetAt(event->position().toPoint());
    const qsizetype start = PreviousCursorPlace(m_text, std::min(at + 1, m_text.size()), true);
    qsizetype end = NextCursorPlace(m_text, start, true);
    while (end > at && end > start && m_text[end - 1].isSpace())
        --end;
    m_anchor = start;
    SetCaret(end, true);
    m_tripleClickAt = event->position().toPoint();
    m_tripleClick.start(QApplication::doubleClickInterval(), this);
}

void OwnSetEdit::StartDrag()
{
    const auto [from, to] = Selection();
    auto* data = new QMimeData;
    data->setText(SelectedText());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // Moved into another program or field: it leaves this one. A move within the field was made
    // by the drop.
    if (done == Qt::MoveAction && drag->target() != this && m_text.size() >= to)
        EditText(from, to, QString());
}

void OwnSetEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasText())
        return event->ignore();
    event->acceptProposedAction();
}

void OwnSetEdit::dragMoveEvent(QDragMoveEvent* event)
{
    if (!event->mimeData()->hasText())
        return event->ignore();
    m_dropAt = OffsetAt(event->position().toPoint());
    update();
    event->acceptProposedAction();
}

void OwnSetEdit::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dropAt = -1;
    update();
}

void OwnSetEdit::dropEvent(QDropEvent* event)
{
    m_dropAt = -1;
    qsizetype at = OffsetAt(event->position().toPoint());
    const QString text = event->mimeData()->text();
    if (event->source() == this && event->dropAction() == Qt::MoveAction) {
        const auto [from, to] = Selection();
        // Dropped onto itself, the selection stays where it is.
        if (at >= from && at <= to) {
            event->setDropAction(Qt::IgnoreAction);
            event->accept();
            update();
            return;
        }
        EditText(from, to, QString());
        if (at > to)
            at -= to - from;
    }
    SetCaret(at);
    Insert(text);
    event->acceptProposedAction();
    setFocus(Qt::MouseFocusReason);
}

void OwnSetEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = CreateEditMenuFor(this, m_steps);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void OwnSetEdit::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Reached from the keyboard, the field offers its whole text to be typed over.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
        reason == Qt::ShortcutFocusReason)
        SelectAllToTypeOver();
    RestartBlink();
    update();
    // The box around the field shows the focus.
    if (parentWidget())
        parentWidget()->update();
}

void OwnSetEdit::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    m_blink.Stop();
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        m_anchor = m_caret;
    update();
    if (parentWidget())
        parentWidget()->update();
}

void OwnSetEdit::RestartBlink()
{
    m_blink.Restart(this, hasFocus());
}

void OwnSetEdit::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_tripleClick.timerId())
        m_tripleClick.stop();
    else if (event->timerId() == m_autoScroll.timerId())
        DragTo(m_dragAt);
    else if (m_blink.Toggled(event->timerId()))
        update();
    else
        QWidget::timerEvent(event);
}
