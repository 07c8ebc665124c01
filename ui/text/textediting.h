#pragma once

#include "textposition.h"

#include <functional>
#include <optional>
#include <QBasicTimer>
#include <QKeyEvent>
#include <QString>
#include <vector>

class QMenu;
class QObject;
class QWidget;

// The parts of editing that TextControl is built from: undo steps, cursor moves in long lines,
// what a key types, the caret's blink and the edit menu.

// How an edit was made, which decides whether it joins the step before it.
enum class EditRun
{
    None,
    Typing,
    Deleting,
    Backspacing,
    Moving // the second half of a move, undone and redone with the step before it
};

// The undo and redo steps of a text. Characters typed in a row undo together, a line break
// starting a new step; so do runs of Delete or of Backspace. `EndOf(from, text)` is where text
// put in at `from` ends.
class EditSteps
{
public:
    using Position = TextPosition;
    using EndOfInsert = std::function<Position(Position, QStringView)>;
    explicit EditSteps(EndOfInsert endOf) : EndOf(std::move(endOf)) {}

    void Record(Position from, Position to, QString removed, const QString& inserted, EditRun run)
    {
        Step* last = m_undo.empty() || m_undo.back().Kind != run ? nullptr : &m_undo.back();
        if (last && run == EditRun::Typing && removed.isEmpty() && !inserted.contains(u'\n') &&
            !last->Inserted.contains(u'\n') && EndOf(last->From, last->Inserted) == from)
            last->Inserted += inserted;
        else if (last && run == EditRun::Deleting && last->From == from)
            last->Removed += removed;
        else if (last && run == EditRun::Backspacing && to == last->From) {
            last->Removed.prepend(removed);
            last->From = from;
        } else
            m_undo.push_back({from, std::move(removed), inserted, run});
        m_redo.clear();
    }

    void Clear()
    {
        m_undo.clear();
        m_redo.clear();
    }
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }

    // Takes the last step back (or forward again): `apply(from, now, then)` puts `then` where
    // `now` stands at `from`. Returns where the caret goes, or nothing when there was no step.
    template <typename Apply> std::optional<Position> Undo(Apply apply)
    {
        return Replay(m_undo, m_redo, true, apply);
    }
    template <typename Apply> std::optional<Position> Redo(Apply apply)
    {
        return Replay(m_redo, m_undo, false, apply);
    }

private:
    // `Removed` was replaced with `Inserted` at `From`.
    struct Step
    {
        Position From;
        QString Removed;
        QString Inserted;
        EditRun Kind = EditRun::None;
    };

    template <typename Apply>
    std::optional<Position> Replay(std::vector<Step>& from, std::vector<Step>& to, bool backwards,
                                   Apply& apply)
    {
        std::optional<Position> caret;
        for (bool joined = true; joined && !from.empty();) {
            Step step = std::move(from.back());
            from.pop_back();
            const QString& now = backwards ? step.Inserted : step.Removed;
            const QString& then = backwards ? step.Removed : step.Inserted;
            apply(step.From, now, then);
            caret = EndOf(step.From, then);
            joined = backwards ? step.Kind == EditRun::Moving
                               : !from.empty() && from.back().Kind == EditRun::Moving;
            to.push_back(std::move(step));
        }
        return caret;
    }

    EndOfInsert EndOf;
    std::vector<Step> m_undo;
    std::vector<Step> m_redo;
};

// The cursor place before (or after) `p` in a line, a character or a word away. Only the text
// near `p` is looked at, so a move costs the same in a line of millions of characters.
qsizetype PreviousCursorPlace(QStringView line, qsizetype p, bool word);
qsizetype NextCursorPlace(QStringView line, qsizetype p, bool word);

// What a key types: nothing for a command, or for a key that types nothing printable. Ctrl with
// Alt is AltGr on Windows, which types characters.
QString TypedText(const QKeyEvent* event);

// The caret's blink, at the system's rate, while its widget has the focus.
class CaretBlink
{
public:
    bool Shown() const { return m_shown; }
    // Shows the caret from now, blinking, or hides it where `focused` is false.
    void Restart(QObject* owner, bool focused);
    void Stop();
    // True when the timer event was the blink's; the caret then turns on or off.
    bool Toggled(int timerId);

private:
    QBasicTimer m_timer;
    bool m_shown = false;
};

// The edit menu of a text field: Undo, Redo, Cut, Copy, Paste, Delete, Select All.
struct EditMenuActions
{
    std::function<void()> Undo, Redo, Cut, Copy, Paste, Delete, SelectAll;
    bool CanUndo = false;
    bool CanRedo = false;
    bool HasSelection = false;
    bool HasText = false;
};
QMenu* CreateEditMenu(QWidget* parent, const EditMenuActions& actions);
