#pragma once

#include "primaryselection.h"
#include "textediting.h"
#include "textmodel.h"
#include "textview.h"

#include <QBasicTimer>
#include <QInputMethodEvent>
#include <QObject>
#include <QPoint>
#include <utility>

struct EditKey;
class QDropEvent;
class QMouseEvent;

// What an input method is composing at the caret, shown there but not yet part of the text.
struct Composition
{
    QString Text;
    int Cursor = 0;
    QList<QInputMethodEvent::Attribute> Formats;
    bool Active() const { return !Text.isEmpty(); }
};

// The editing of a text field, apart from the widget that shows it: the caret and the selection,
// the keys, undo, the clipboard and the primary selection, the mouse, drag and drop, input
// methods, the caret's blink and the edit menu. Both of the program's own text fields (the list
// memo and the own set's field) edit through one, each supplying its text (TextModel) and how it
// shows it (TextView); an edit command added here reaches both.
class TextControl : public QObject
{
    Q_OBJECT

public:
    using Position = TextPosition;

    TextControl(TextModel& model, TextView& view);
    ~TextControl() override;

    // Makes the view's widgets a text field's: the focus from keys and clicks, input methods, an
    // I-beam pointer and drops over the surface, the base colour behind the text.
    void SetUpField();
    // Where copies and the primary selection go (the window's, marking passwords as secrets);
    // the control does not own it, and null stands for plain text.
    void SetClipboard(const TextClipboard* clipboard);
    // Stands another primary selection in for the clipboard's; the control does not own it.
    void SetPrimarySelection(PrimarySelection* selection);
    // Tells the system's input method that the caret, or the text about it, moved; the view calls
    // it when it scrolls.
    void TellInputMethod() const;
    // Takes back what the primary selection holds of this field's, while it is still there.
    void WithdrawPrimary() { m_primary->Withdraw(); }

    const TextModel& Model() const { return m_model; }
    const TextView& View() const { return m_view; }

    Position Caret() const { return m_caret; }
    Position Anchor() const { return m_anchor; }
    bool HasSelection() const { return m_anchor != m_caret; }
    // The selection in text order.
    std::pair<Position, Position> Selection() const { return std::minmax(m_anchor, m_caret); }
    QString SelectedText() const;
    // After End in a row that wraps inside a word, the caret stands at the end of that row rather
    // than at the start of the next, which is the same place in the text.
    bool CaretAtRowEnd() const { return m_caretAtRowEnd; }
    // The selection is painted only while the field has the focus or its edit menu is open.
    bool ShowsSelection() const;
    bool CaretShown() const;
    const Composition& Composing() const { return m_composition; }
    // Where a drag over the field would drop its text.
    std::optional<Position> DropAt() const { return m_dropAt; }

    void SetCaret(Position caret, bool keepAnchor = false);
    // Selects from `anchor` to `caret`. A selection the user makes goes to the primary selection
    // (`offer`); one the program makes for typing over does not. `show` scrolls the caret into
    // sight.
    void Select(Position anchor, Position caret, bool offer, bool show = true);
    void SelectAll();

    void Copy() const;
    void Cut();
    void Paste();
    void DeleteSelection();
    // Deletes the selection, or else the character or word after (or before) the caret.
    void DeleteNext(bool forward, bool word);
    void Undo();
    void Redo();
    // Puts text in place of the selection as one step of undo, as a paste does. False when
    // nothing changed (the text kept nothing of it, and nothing was selected).
    bool Insert(const QString& text);
    // Puts text in place of what is between two places, as one step of undo.
    bool Edit(Position from, Position to, const QString& text, EditRun run = EditRun::None);
    // The whole text was replaced from outside: the caret goes to the start, and undo forgets.
    void Reset();

    // Takes the field's events that are editing's; true when the event was taken whole.
    bool Handle(QEvent* event);
    // An input method's questions (and Qt's, for where a context menu from the keyboard opens);
    // an invalid answer leaves the question to the widget.
    QVariant InputMethodQuery(Qt::InputMethodQuery query) const;

signals:
    // The user changed the text.
    void textChanged();
    // Characters were typed (a key or an input method), not pasted or set.
    void typed();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    // The field's events (textinput.cpp).
    bool KeyPress(QKeyEvent* event);
    // An edit key (editkeys.h) pressed, or only asked about (`probe`).
    bool EditKeyPressed(QKeyEvent* event, bool probe);
    void Perform(EditKey key);
    bool OwnsShortcut(QKeyEvent* event);
    void InputMethod(QInputMethodEvent* event);
    void MousePress(QMouseEvent* event);
    // Whether a press at a point, nearest `place`, is on a selected character.
    bool OnSelection(const QPoint& at, Position place) const;
    void MouseMove(QMouseEvent* event);
    void MouseRelease(QMouseEvent* event);
    void DoubleClick(QMouseEvent* event);
    void ContextMenu(const QPoint& globalPos);
    bool DragOver(QDropEvent* event, bool drop);
    void StartDrag();
    void FocusIn();
    void FocusOut();

    void PlaceCaret(Position caret, bool keepAnchor, bool atRowEnd);
    // Typed text in place of [from, to): the selection, or what an input method replaces.
    void Typed(const QString& text, Position from, Position to);
    // Replace, telling screen readers what was removed and what put in.
    void ReplaceTelling(Position from, Position to, const QString& removed, const QString& text);
    void Replayed(std::optional<Position> caret);
    void Changed();
    // Tells screen readers where the caret and the selection are; `offer` puts the selection on
    // the primary selection.
    void SelectionMoved(bool offer = true);
    Position Clamped(Position p) const;
    Position MoveLeft(Position p, bool word) const;
    Position MoveRight(Position p, bool word) const;
    void RestartBlink();
    void Repaint();

    TextModel& m_model;
    TextView& m_view;

    Position m_caret;
    Position m_anchor;
    qreal m_preferredX = -1;
    bool m_caretAtRowEnd = false;
    EditSteps m_steps;
    TextClipboard m_plainClipboard;
    const TextClipboard* m_clipboard = &m_plainClipboard;
    quint64 m_edits =
        0; // changes to the text, so that a drag knows whether its text is still there
    PrimarySelection m_clipboardSelection;
    PrimarySelection* m_primary = &m_clipboardSelection;

    CaretBlink m_blink;
    bool m_selecting = false;
    QBasicTimer m_autoScroll;
    QPoint m_dragAt;
    QBasicTimer m_tripleClick; // runs after a double click, while a third click counts
    QPoint m_tripleClickAt;
    bool m_mayDrag = false; // pressed on the selection: a drag moves it, a click does not
    QPoint m_pressAt;
    std::optional<Position> m_dropAt;

    Composition m_composition;
};
