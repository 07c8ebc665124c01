/*
 * Keeps a caret, an anchor and the undo steps over a text model, and turns moves and edits into
 * calls on the model and the view. Edits run through ReplaceTelling, which changes the model; the
 * caret is then set from the result, and Changed brings the view, the input method and screen
 * readers up to date. Moves run through PlaceCaret or Select, which clamp their places first and
 * report through SelectionMoved. Places are lines and columns of the text as it stands, so ends
 * worked out before a replacement do not hold after it.
 */
#include "textcontrol.h"

#include <algorithm>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethod>
#include <QWidget>

// The undo steps get a function that holds the model by reference, so the model must outlive the
// control.
TextControl::TextControl(TextModel& model, TextView& view)
    : m_model(model), m_view(view),
      m_steps([&model](TextPosition from, QStringView text) { return model.EndOf(from, text); })
{
}

TextControl::~TextControl() = default;

void TextControl::SetUpField()
{
    QWidget* field = m_view.Field();
    field->setFocusPolicy(Qt::StrongFocus);
    field->setAttribute(Qt::WA_InputMethodEnabled);
    QWidget* surface = m_view.Surface();
    surface->setCursor(Qt::IBeamCursor);
    surface->setAcceptDrops(true);
    surface->setBackgroundRole(QPalette::Base);
}

void TextControl::SetClipboard(const TextClipboard* clipboard)
{
    m_clipboard = clipboard ? clipboard : &m_plainClipboard;
}

// Null goes back to the clipboard's own selection, so m_primary can be used without a check.
void TextControl::SetPrimarySelection(PrimarySelection* selection)
{
    m_primary = selection ? selection : &m_clipboardSelection;
}

QString TextControl::SelectedText() const
{
    const auto [from, to] = Selection();
    return m_model.Between(from, to);
}

bool TextControl::ShowsSelection() const
{
    // A context menu takes the focus while it is open, and acts on the selection it shows.
    const QWidget* popup = QApplication::activePopupWidget();
    return m_view.Field()->hasFocus() || (popup && popup->parentWidget() == m_view.Field());
}

bool TextControl::CaretShown() const
{
    return m_blink.Shown() && m_view.Field()->hasFocus();
}

// --- Caret and selection -----------------------------------------------------------------------

void TextControl::SetCaret(Position caret, bool keepAnchor)
{
    // Dropped here because PlaceCaret leaves m_preferredX as it is.
    m_preferredX = -1;
    PlaceCaret(caret, keepAnchor, false);
}

void TextControl::PlaceCaret(Position caret, bool keepAnchor, bool atRowEnd)
{
    // Written back to `caret` as well, or the anchor below would take the unclamped place.
    m_caret = caret = Clamped(caret);
    m_caretAtRowEnd = atRowEnd;
    if (!keepAnchor)
        m_anchor = caret;
    m_view.ShowCaret();
    RestartBlink();
    Repaint();
    TellInputMethod();
    // A drag offers its selection once, when it ends.
    if (!m_selecting)
        SelectionMoved();
}

// The anchor may lie before or after the caret. Unlike PlaceCaret, this reports the selection even
// while m_selecting is set.
void TextControl::Select(Position anchor, Position caret, bool offer, bool show)
{
    m_preferredX = -1;
    m_caretAtRowEnd = false;
    m_anchor = Clamped(anchor);
    m_caret = Clamped(caret);
    if (show)
        m_view.ShowCaret();
    RestartBlink();
    Repaint();
    TellInputMethod();
    SelectionMoved(offer);
}

void TextControl::SelectAll()
{
    // A one-line field shows the end, as line edits do; a list stays where it was read, as
    // Windows' and Qt's multi-line fields do.
    Select(Position{}, m_model.End(), true, !m_view.MultiLine());
}

void TextControl::SelectionMoved(bool offer)
{
    // An empty selection offers nothing, so losing a selection leaves the earlier offer in place.
    if (offer && HasSelection() && m_primary->Supported()) {
        const auto [from, to] = Selection();
        m_primary->Offer(m_model.Excerpt(from, to), *m_clipboard);
    }
    if (!QAccessible::isActive())
        return;
    QAccessibleTextCursorEvent moved(m_view.Field(), static_cast<int>(m_model.OffsetOf(m_caret)));
    QAccessible::updateAccessibility(&moved);
    const auto [from, to] = Selection();
    QAccessibleTextSelectionEvent selected(m_view.Field(), static_cast<int>(m_model.OffsetOf(from)),
                                           static_cast<int>(m_model.OffsetOf(to)));
    QAccessible::updateAccessibility(&selected);
}

TextControl::Position TextControl::Clamped(Position p) const
{
    // The line comes first, since the column's bound is the length of the line finally chosen:
    // with the lines "abc" and "de", {5, 9} becomes {1, 2}. The model must hold at least one line,
    // or the upper bound would be -1.
    p.Line = std::clamp<qint64>(p.Line, 0, m_model.LineCount() - 1);
    p.Column = std::clamp<qsizetype>(p.Column, 0, m_model.Line(p.Line).size());
    return p;
}

TextControl::Position TextControl::MoveLeft(Position p, bool word) const
{
    if (p.Column == 0)
        return p.Line > 0 ? Position{p.Line - 1, m_model.Line(p.Line - 1).size()} : p;
    return {p.Line, PreviousCursorPlace(m_model.Line(p.Line), p.Column, word)};
}

TextControl::Position TextControl::MoveRight(Position p, bool word) const
{
    const QStringView line = m_model.Line(p.Line);
    if (p.Column >= line.size())
        return p.Line + 1 < m_model.LineCount() ? Position{p.Line + 1, 0} : p;
    return {p.Line, NextCursorPlace(line, p.Column, word)};
}

// --- Edits -------------------------------------------------------------------------------------

bool TextControl::Edit(Position from, Position to, const QString& text, EditRun run)
{
    // From here on only what the model accepts counts: it is what goes into the text, into the
    // undo step and into the caret's new place.
    const QString kept = m_model.Accepted(from, text);
    // Text the field cannot hold changes nothing: a selection typed or pasted over with it stays.
    if (!text.isEmpty() && kept.isEmpty())
        return false;
    // Read before the replacement, after which the model no longer has it and undo could not bring
    // it back.
    QString removed = m_model.Between(from, to);
    if (removed.isEmpty() && kept.isEmpty())
        return false;
    ReplaceTelling(from, to, removed, kept);
    m_steps.Record(from, to, std::move(removed), kept, run);
    // Worked out from `from`, as `to` belongs to the old text.
    m_caret = m_anchor = m_model.EndOf(from, kept);
    Changed();
    return true;
}

void TextControl::ReplaceTelling(Position from, Position to, const QString& removed,
                                 const QString& text)
{
    if (!QAccessible::isActive()) {
        ++m_edits;
        return m_model.Replace(from, to, text);
    }
    // Counted in both branches, and so for undo and redo too. The event is built first but sent
    // only after the model has changed, so that a screen reader asking back finds the new text.
    ++m_edits;
    QAccessibleTextUpdateEvent event(m_view.Field(), static_cast<int>(m_model.OffsetOf(from)),
                                     removed, text);
    m_model.Replace(from, to, text);
    QAccessible::updateAccessibility(&event);
}

// The caret and anchor must already be in the new text, since the view and the input method are
// told of them here. An edit leaves nothing selected, so there is no selection to report, only the
// caret.
void TextControl::Changed()
{
    m_preferredX = -1;
    m_caretAtRowEnd = false;
    m_view.Edited();
    m_view.ShowCaret();
    RestartBlink();
    Repaint();
    TellInputMethod();
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent moved(m_view.Field(),
                                         static_cast<int>(m_model.OffsetOf(m_caret)));
        QAccessible::updateAccessibility(&moved);
    }
    emit textChanged();
}

// Repaints nothing and emits no signal; that is left to the caller.
void TextControl::Reset()
{
    m_caret = m_anchor = Position{};
    m_preferredX = -1;
    m_caretAtRowEnd = false;
    m_steps.Clear();
    ++m_edits;
    // What was being composed, selected or dragged belonged to the text that went.
    m_composition = Composition();
    m_selecting = m_mayDrag = false;
    m_autoScroll.stop();
    m_dropAt.reset();
}

void TextControl::TellInputMethod() const
{
    // An input method keeps its candidates by the caret, and reads the text about it.
    if (m_view.Field()->hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
}

bool TextControl::Insert(const QString& text)
{
    const auto [from, to] = Selection();
    return Edit(from, to, text);
}

// Replacing a range is passed as EditRun::None, as a paste is; only text put in at a bare caret
// goes as typing. Edit has already emitted textChanged by the time typed goes out.
void TextControl::Typed(const QString& text, Position from, Position to)
{
    // A character the field cannot hold changes nothing, and counts as nothing typed.
    if (Edit(from, to, text, from != to ? EditRun::None : EditRun::Typing))
        emit typed();
}

void TextControl::DeleteSelection()
{
    const auto [from, to] = Selection();
    Edit(from, to, QString());
}

void TextControl::DeleteNext(bool forward, bool word)
{
    if (HasSelection())
        return DeleteSelection();
    // At the end of a line the other place is the start of the next, so the range is the line
    // break and the two lines join. At either end of the text both places are equal, and Edit does
    // nothing.
    const Position other = forward ? MoveRight(m_caret, word) : MoveLeft(m_caret, word);
    Edit(std::min(other, m_caret), std::max(other, m_caret), QString(),
         forward ? EditRun::Deleting : EditRun::Backspacing);
}

void TextControl::Copy() const
{
    if (!HasSelection())
        return;
    const auto [from, to] = Selection();
    m_clipboard->Offer(m_model.Excerpt(from, to), QClipboard::Clipboard);
}

void TextControl::Cut()
{
    if (!HasSelection())
        return;
    // Copied first, as deleting empties the selection.
    Copy();
    DeleteSelection();
}

void TextControl::Paste()
{
    const QString text = QGuiApplication::clipboard()->text();
    // Empty text must not reach Insert, which would delete the selection.
    if (!text.isEmpty())
        Insert(text);
}

void TextControl::Undo()
{
    // `now` is what stands at `from` and `then` what takes its place: undoing "ab" typed at {0, 3}
    // replaces {0, 3} to {0, 5} with nothing. Edit is bypassed, since it would record the replay
    // as a new step.
    Replayed(m_steps.Undo([this](Position from, const QString& now, const QString& then) {
        ReplaceTelling(from, m_model.EndOf(from, now), now, then);
    }));
}

void TextControl::Redo()
{
    Replayed(m_steps.Redo([this](Position from, const QString& now, const QString& then) {
        ReplaceTelling(from, m_model.EndOf(from, now), now, then);
    }));
}

void TextControl::Replayed(std::optional<Position> caret)
{
    // Without a place nothing was replayed, so textChanged is not emitted.
    if (!caret)
        return;
    m_caret = m_anchor = *caret;
    Changed();
}
