#include "editkeys.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <vector>

namespace {

// A key by the platform's own binding (QKeySequence's standard keys, which follow the desktop),
// or by one fixed combination.
struct Binding
{
    QKeySequence::StandardKey Standard = QKeySequence::UnknownKey;
    QKeyCombination Combination;
    EditKey Key;

    bool Matches(const QKeyEvent* event) const
    {
        if (Standard != QKeySequence::UnknownKey)
            return event->matches(Standard);
        return event->keyCombination() == Combination;
    }
};

Binding Standard(QKeySequence::StandardKey key, EditAction action, bool select = false)
{
    return {key, {}, {action, select}};
}

Binding Fixed(QKeyCombination combination, EditAction action)
{
    return {QKeySequence::UnknownKey, combination, {action, false}};
}

// The first binding that matches is the key's meaning: a more particular one comes before a more
// general one.
const std::vector<Binding>& Bindings()
{
    using enum EditAction;
    using Key = QKeySequence;
    static const std::vector<Binding> bindings = {
        Standard(Key::MoveToNextChar, NextCharacter),
        Standard(Key::SelectNextChar, NextCharacter, true),
        Standard(Key::MoveToPreviousChar, PreviousCharacter),
        Standard(Key::SelectPreviousChar, PreviousCharacter, true),
        Standard(Key::MoveToNextWord, NextWord),
        Standard(Key::SelectNextWord, NextWord, true),
        Standard(Key::MoveToPreviousWord, PreviousWord),
        Standard(Key::SelectPreviousWord, PreviousWord, true),
        Standard(Key::MoveToNextLine, NextRow),
        Standard(Key::SelectNextLine, NextRow, true),
        Standard(Key::MoveToPreviousLine, PreviousRow),
        Standard(Key::SelectPreviousLine, PreviousRow, true),
        Standard(Key::MoveToNextPage, NextPage),
        Standard(Key::SelectNextPage, NextPage, true),
        Standard(Key::MoveToPreviousPage, PreviousPage),
        Standard(Key::SelectPreviousPage, PreviousPage, true),
        Standard(Key::MoveToStartOfLine, RowStart),
        Standard(Key::SelectStartOfLine, RowStart, true),
        Standard(Key::MoveToEndOfLine, RowEnd),
        Standard(Key::SelectEndOfLine, RowEnd, true),
        Standard(Key::MoveToStartOfDocument, TextStart),
        Standard(Key::SelectStartOfDocument, TextStart, true),
        Standard(Key::MoveToEndOfDocument, TextEnd),
        Standard(Key::SelectEndOfDocument, TextEnd, true),
        Standard(Key::SelectAll, SelectAll),
        Standard(Key::Copy, Copy),
        Standard(Key::Cut, Cut),
        Standard(Key::Paste, Paste),
        Standard(Key::Undo, Undo),
        Standard(Key::Redo, Redo),
        // The windows were designed for Windows' edit controls, whose habits hold on every
        // system beside the platform's own: Ctrl+Y redoes and Alt+Backspace undoes.
        Fixed(Qt::ControlModifier | Qt::Key_Y, Redo),
        Fixed(Qt::AltModifier | Qt::Key_Backspace, Undo),
        Standard(Key::DeleteEndOfWord, DeleteNextWord),
        Standard(Key::DeleteStartOfWord, DeletePreviousWord),
        Standard(Key::Delete, DeleteNext),
        Standard(Key::Backspace, DeletePrevious),
        // Qt binds Backspace only where the platform has another key for it as well (Ctrl+H on
        // macOS); the key itself deletes everywhere, with Shift held too, as in Windows' fields.
        Fixed(Qt::Key_Backspace, DeletePrevious),
        Fixed(Qt::ShiftModifier | Qt::Key_Backspace, DeletePrevious),
        Standard(Key::InsertParagraphSeparator, LineBreak),
        Standard(Key::InsertLineSeparator, LineBreak),
    };
    return bindings;
}

} // namespace

std::optional<EditKey> FindEditKey(const QKeyEvent* event)
{
    for (const Binding& binding : Bindings())
        if (binding.Matches(event))
            return binding.Key;
    return std::nullopt;
}

bool NeedsRows(EditAction action)
{
    switch (action) {
    case EditAction::NextRow:
    case EditAction::PreviousRow:
    case EditAction::NextPage:
    case EditAction::PreviousPage:
    case EditAction::LineBreak:
        return true;
    default:
        return false;
    }
}
