#pragma once

#include <optional>

class QKeyEvent;

// What a key does in a text field. Every edit key of both fields is in one table (editkeys.cpp):
// a new key goes there, and reaches both fields, their edit menu's claims and the window's
// shortcuts alike.
enum class EditAction
{
    NextCharacter,
    PreviousCharacter,
    NextWord,
    PreviousWord,
    NextRow,
    PreviousRow,
    NextPage,
    PreviousPage,
    RowStart,
    RowEnd,
    TextStart,
    TextEnd,
    SelectAll,
    Copy,
    Cut,
    Paste,
    Undo,
    Redo,
    DeleteNextWord,
    DeletePreviousWord,
    DeleteNext,
    DeletePrevious,
    LineBreak,
};

struct EditKey
{
    EditAction Action;
    // A move that extends the selection (Shift held).
    bool Select = false;
};

// The edit key `event` stands for, if it is one.
std::optional<EditKey> FindEditKey(const QKeyEvent* event);

// Keys a one-line field leaves to what holds it: moves between rows and pages, and line breaks.
bool NeedsRows(EditAction action);
