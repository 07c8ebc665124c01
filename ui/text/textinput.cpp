#include "textcontrol.h"

#include "editkeys.h"

// How the field's events reach its TextControl: keys, input methods, the mouse, drag and drop,
// focus and timers.

#include <algorithm>
#include <QAccessible>
#include <QApplication>
#include <QDrag>
#include <QInputMethod>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextFormat>
#include <QWidget>

namespace {

// How often a drag past the field's edge scrolls it.
constexpr int AutoScrollMs = 50;
// Characters of context either side of the caret that input methods see, so that a long line is
// neither copied nor laid out for them.
constexpr qsizetype Reach = 1024;

// Where `p` stands once [from, to) is taken out, for a `p` after `to`.
TextPosition AfterRemoving(TextPosition p, TextPosition from, TextPosition to)
{
    if (p.Line == to.Line)
        return {from.Line, from.Column + (p.Column - to.Column)};
    return {p.Line - (to.Line - from.Line), p.Column};
}

// Whether a key stands for text the field is to take before the window's shortcuts do: plain or
// shifted keys, and AltGr's (Ctrl with Alt on Windows), not the Alt or Ctrl keys of commands and
// mnemonics.
bool TypesText(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool altGr = held == (Qt::ControlModifier | Qt::AltModifier);
    return (!held || altGr) && !TypedText(event).isEmpty();
}

} // namespace

// --- Events ------------------------------------------------------------------------------------

bool TextControl::Handle(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        return KeyPress(static_cast<QKeyEvent*>(event));
    case QEvent::ShortcutOverride:
        // The field's own keys are not taken as shortcuts by the window around it.
        if (!OwnsShortcut(static_cast<QKeyEvent*>(event)))
            return false;
        event->accept();
        return true;
    case QEvent::InputMethod:
        InputMethod(static_cast<QInputMethodEvent*>(event));
        return true;
    case QEvent::MouseButtonPress:
        MousePress(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseMove:
        MouseMove(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonRelease:
        MouseRelease(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonDblClick:
        DoubleClick(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::ContextMenu:
        ContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        return DragOver(static_cast<QDropEvent*>(event), false);
    case QEvent::Drop:
        return DragOver(static_cast<QDropEvent*>(event), true);
    case QEvent::DragLeave:
        m_dropAt.reset();
        Repaint();
        return true;
    case QEvent::FocusIn:
        FocusIn();
        return false;
    case QEvent::FocusOut:
        FocusOut();
        return false;
    default:
        return false;
    }
}

// --- Keys and input methods --------------------------------------------------------------------

bool TextControl::KeyPress(QKeyEvent* event)
{
    if (EditKeyPressed(event, false)) {
        event->accept();
        return true;
    }
    const QString text = TypedText(event);
    if (text.isEmpty())
        return false; // Up, Down, F4, Enter and the rest of a one-line field's are its box's
    const auto [from, to] = Selection();
    Typed(text, from, to);
    event->accept();
    return true;
}

bool TextControl::OwnsShortcut(QKeyEvent* event)
{
    return TypesText(event) || EditKeyPressed(event, true);
}

bool TextControl::EditKeyPressed(QKeyEvent* event, bool probe)
{
    const std::optional<EditKey> key = FindEditKey(event);
    if (!key || (NeedsRows(key->Action) && !m_view.MultiLine()))
        return false;
    if (!probe)
        Perform(*key);
    return true;
}

void TextControl::Perform(EditKey key)
{
    using enum EditAction;
    const Position p = m_caret;
    const auto [from, to] = Selection();
    const bool leaveSelection = HasSelection() && !key.Select;
    const qint64 page = m_view.PageRows();
    std::optional<Position> target;
    // Left or Right without Shift leaves a selection at its edge, as Windows' fields do. A page
    // scrolls the text by a page, the caret keeping its place on screen. Moves between rows keep
    // to the x they started from, across shorter rows.
    switch (key.Action) {
    case NextCharacter:
        target = leaveSelection ? to : MoveRight(p, false);
        break;
    case PreviousCharacter:
        target = leaveSelection ? from : MoveLeft(p, false);
        break;
    case NextWord:
        target = MoveRight(p, true);
        break;
    case PreviousWord:
        target = MoveLeft(p, true);
        break;
    case NextRow:
    case PreviousRow:
        return PlaceCaret(m_view.RowsAway(p, key.Action == NextRow ? 1 : -1, m_preferredX),
                          key.Select, false);
    case NextPage:
    case PreviousPage: {
        const qint64 rows = key.Action == NextPage ? page : -page;
        m_view.ScrollRows(rows);
        return PlaceCaret(m_view.RowsAway(p, rows, m_preferredX), key.Select, false);
    }
    case RowStart:
        target = m_view.RowEdge(p, false);
        break;
    case RowEnd:
        target = m_view.RowEdge(p, true);
        break;
    case TextStart:
        target = Position{};
        break;
    case TextEnd:
        target = m_model.End();
        break;
    case SelectAll:
        return TextControl::SelectAll();
    case Copy:
        return TextControl::Copy();
    case Cut:
        return TextControl::Cut();
    case Paste:
        return TextControl::Paste();
    case Undo:
        return TextControl::Undo();
    case Redo:
        return TextControl::Redo();
    case DeleteNextWord:
    case DeletePreviousWord:
    case DeleteNext:
    case DeletePrevious:
        return TextControl::DeleteNext(key.Action == DeleteNextWord || key.Action == DeleteNext,
                                       key.Action == DeleteNextWord ||
                                           key.Action == DeletePreviousWord);
    case LineBreak:
        return Typed(QStringLiteral("\n"), from, to);
    }
    m_preferredX = -1;
    // Where a row ends inside a word, its end is the next row's start: the caret stays on the row
    // it was moved to the end of.
    const QStringView line = m_model.Line(target->Line);
    const bool rowEnd = key.Action == RowEnd && target->Column < line.size() &&
                        line[target->Column] != u' ' && line[target->Column] != u'\t';
    PlaceCaret(*target, key.Select, rowEnd);
}

void TextControl::InputMethod(QInputMethodEvent* event)
{
    auto [from, to] = Selection();
    // An input method may replace text about the caret as it commits.
    if (event->replacementLength() > 0 || event->replacementStart() != 0) {
        const qsizetype size = m_model.Line(m_caret.Line).size();
        from = {m_caret.Line,
                std::clamp<qsizetype>(m_caret.Column + event->replacementStart(), 0, size)};
        to = {m_caret.Line,
              std::clamp<qsizetype>(from.Column + event->replacementLength(), from.Column, size)};
    }
    if (!event->commitString().isEmpty() || from != to)
        Typed(event->commitString(), from, to);
    // What it is composing is shown at the caret, in place of the selection.
    const QString preedit = event->preeditString();
    if (!preedit.isEmpty() && HasSelection())
        DeleteSelection();
    m_composition = {preedit, static_cast<int>(preedit.size()), {}};
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor)
            m_composition.Cursor = std::clamp(attribute.start, 0, static_cast<int>(preedit.size()));
        else if (attribute.type == QInputMethodEvent::TextFormat &&
                 attribute.value.value<QTextFormat>().isCharFormat())
            m_composition.Formats.append(attribute);
    }
    m_view.ShowCaret();
    Repaint();
    TellInputMethod();
    event->accept();
}

QVariant TextControl::InputMethodQuery(Qt::InputMethodQuery query) const
{
    // An input method sees the neighbourhood of the caret, not the whole of a long text.
    const QStringView line = m_model.Line(m_caret.Line);
    const qsizetype from = std::max<qsizetype>(0, m_caret.Column - Reach);
    const qsizetype to = std::min(line.size(), m_caret.Column + Reach);
    switch (query) {
    case Qt::ImEnabled:
        return m_view.Field()->isEnabled();
    case Qt::ImCursorRectangle:
        return m_view.CaretRect().translated(m_view.Surface()->mapTo(m_view.Field(), QPoint(0, 0)));
    case Qt::ImFont:
        return m_view.Field()->font();
    case Qt::ImCursorPosition:
        return static_cast<int>(m_caret.Column - from);
    case Qt::ImAnchorPosition: {
        const qsizetype anchor = m_anchor.Line < m_caret.Line   ? from
                                 : m_anchor.Line > m_caret.Line ? to
                                                                : m_anchor.Column;
        return static_cast<int>(std::clamp(anchor, from, to) - from);
    }
    case Qt::ImSurroundingText:
        return line.sliced(from, to - from).toString();
    case Qt::ImCurrentSelection: {
        const auto [start, end] = Selection();
        const bool near = start.Line == end.Line && start.Column >= from && end.Column <= to;
        return near ? SelectedText() : QString();
    }
    default:
        return QVariant();
    }
}

// --- Mouse -------------------------------------------------------------------------------------

void TextControl::MousePress(QMouseEvent* event)
{
    m_mayDrag = false; // a press whose release went elsewhere starts no drag now
    if (event->button() != Qt::LeftButton)
        return;
    // A click ends what an input method is composing, as typed.
    if (m_composition.Active())
        QGuiApplication::inputMethod()->commit();
    const QPoint at = event->position().toPoint();
    const Position place = m_view.PositionAt(at);
    if (m_tripleClick.isActive() &&
        (at - m_tripleClickAt).manhattanLength() < QApplication::startDragDistance()) {
        // The third click of three selects the whole line.
        m_tripleClick.stop();
        Select({place.Line, 0}, {place.Line, m_model.Line(place.Line).size()}, true);
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (!shift && OnSelection(at, place)) {
        // On the selection: a drag takes it elsewhere, a click puts the caret there.
        m_mayDrag = true;
        m_pressAt = at;
        return;
    }
    m_selecting = true;
    SetCaret(place, shift);
}

bool TextControl::OnSelection(const QPoint& at, Position place) const
{
    if (!HasSelection())
        return false;
    // The place nearest a point lies between two characters: the point is on whichever of them
    // it falls inside, and every selected character, the first and a lone one too, is a handle.
    const auto [from, to] = Selection();
    const qsizetype size = m_model.Line(place.Line).size();
    for (const Position character : {Position{place.Line, place.Column - 1}, place}) {
        if (character.Column >= 0 && character.Column < size && character >= from &&
            character < to && m_view.CharacterRect(character).contains(at))
            return true;
    }
    return false;
}

void TextControl::MouseMove(QMouseEvent* event)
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
    // Past the field the text keeps scrolling while the pointer stays there.
    if (!m_view.Beyond(m_dragAt))
        m_autoScroll.stop();
    else if (!m_autoScroll.isActive())
        m_autoScroll.start(AutoScrollMs, this);
    SetCaret(m_view.DragPosition(m_dragAt), true);
}

void TextControl::MouseRelease(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_mayDrag) {
        m_mayDrag = false;
        SetCaret(m_view.PositionAt(event->position().toPoint()));
    } else if (event->button() == Qt::LeftButton && m_selecting) {
        m_selecting = false;
        m_autoScroll.stop();
        SelectionMoved();
    } else if (event->button() == Qt::MiddleButton && m_primary->Supported()) {
        // As every X11 text field: the primary selection goes in where the pointer is.
        const QString text = m_primary->Text();
        if (text.isEmpty())
            return;
        SetCaret(m_view.PositionAt(event->position().toPoint()));
        Insert(text);
    }
}

void TextControl::DoubleClick(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The word under the pointer by the same rule as Ctrl+arrows, so that a run of symbols is a
    // word too; the spaces after it stay out.
    // A word of more than a thousand characters (a long password) is taken a thousand either side.
    const Position at = m_view.PositionAt(event->position().toPoint());
    const QStringView whole = m_model.Line(at.Line);
    const qsizetype near = std::max<qsizetype>(0, at.Column - Reach);
    const QStringView line = whole.sliced(near, std::min(whole.size(), at.Column + Reach) - near);
    const qsizetype column = at.Column - near;
    const qsizetype start = PreviousCursorPlace(line, std::min(column + 1, line.size()), true);
    qsizetype end = NextCursorPlace(line, start, true);
    while (end > column && end > start && line[end - 1].isSpace())
        --end;
    Select({at.Line, near + start}, {at.Line, near + end}, true);
    m_tripleClickAt = event->position().toPoint();
    m_tripleClick.start(QApplication::doubleClickInterval(), this);
}

void TextControl::ContextMenu(const QPoint& globalPos)
{
    EditMenuActions actions;
    actions.Undo = [this] {
        Undo();
    };
    actions.Redo = [this] {
        Redo();
    };
    actions.Cut = [this] {
        Cut();
    };
    actions.Copy = [this] {
        Copy();
    };
    actions.Paste = [this] {
        Paste();
    };
    actions.Delete = [this] {
        DeleteSelection();
    };
    actions.SelectAll = [this] {
        SelectAll();
    };
    actions.CanUndo = m_steps.CanUndo();
    actions.CanRedo = m_steps.CanRedo();
    actions.HasSelection = HasSelection();
    actions.HasText = m_model.End() != Position{};
    QMenu* menu = CreateEditMenu(m_view.Field(), actions);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

// --- Drag and drop -----------------------------------------------------------------------------

void TextControl::StartDrag()
{
    const auto [from, to] = Selection();
    const quint64 edits = m_edits;
    auto* data = new QMimeData;
    data->setText(SelectedText());
    auto* drag = new QDrag(m_view.Field());
    drag->setMimeData(data);
    const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // Moved into another program or field: it leaves this one. A move within the field was made
    // by the drop.
    if (done == Qt::MoveAction && drag->target() != m_view.Surface() && m_edits == edits)
        Edit(from, to, QString());
}

bool TextControl::DragOver(QDropEvent* event, bool drop)
{
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return true;
    }
    m_dropAt.reset();
    const Position at = m_view.PositionAt(event->position().toPoint());
    if (!drop) {
        m_dropAt = at;
        Repaint();
        event->acceptProposedAction();
        return true;
    }
    if (event->source() == m_view.Field() && event->dropAction() == Qt::MoveAction) {
        const auto [from, to] = Selection();
        // Dropped onto itself, the selection stays where it is.
        if (at >= from && at <= to) {
            event->setDropAction(Qt::IgnoreAction);
            event->accept();
            Repaint();
            return true;
        }
        // Taken out and put in again, undone as one step; the cost is the moved text's, however
        // far it goes.
        const QString moved = m_model.Between(from, to);
        Edit(from, to, QString());
        const Position target = at > to ? AfterRemoving(at, from, to) : at;
        Edit(target, target, moved, EditRun::Moving);
        event->acceptProposedAction();
        m_view.Field()->setFocus(Qt::MouseFocusReason);
        return true;
    }
    const Position caret = m_caret, anchor = m_anchor;
    const QString text = event->mimeData()->text();
    Position probe = at;
    // Only what is kept whole may leave the program it came from.
    const bool whole = m_model.Accepted(probe, text) == text && probe == at;
    SetCaret(at);
    if (!Insert(text)) {
        // Nothing of it can be held: refused, so that a move leaves it where it was.
        Select(anchor, caret, false);
        event->ignore();
        return true;
    }
    if (whole) {
        event->acceptProposedAction();
    } else {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    m_view.Field()->setFocus(Qt::MouseFocusReason);
    return true;
}

// --- Focus, blink, timers ----------------------------------------------------------------------

void TextControl::FocusIn()
{
    RestartBlink();
    Repaint();
}

void TextControl::FocusOut()
{
    m_blink.Stop();
    // The selection is no longer painted.
    Repaint();
}

void TextControl::RestartBlink()
{
    m_blink.Restart(this, m_view.Field()->hasFocus());
}

void TextControl::Repaint()
{
    m_view.Repaint();
}

void TextControl::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_tripleClick.timerId())
        m_tripleClick.stop();
    else if (event->timerId() == m_autoScroll.timerId())
        SetCaret(m_view.DragPosition(m_dragAt), true);
    else if (!m_blink.Toggled(event->timerId()))
        QObject::timerEvent(event);
    else if (m_composition.Active())
        Repaint(); // the caret stands inside the text being composed
    else
        m_view.Surface()->update(m_view.CaretRect().adjusted(-1, 0, 1, 0));
}
