#pragma once

#include <QString>
#include <QStringList>

// Every sentence and word the windows show or speak besides their forms' captions and the
// failures' words (failuretext.h), so that a reviewer or a translator reads them in one place.
enum class WindowText
{
    // The list window's count of lines (%1) and characters (%2).
    ListStatus,
    // After a batch: how many duplicates were taken out (%1). The word stays "дубликатов" for
    // every number, as the window has always said it.
    DuplicatesRemoved,
    // A batch ended before its count: why (%1, one of the two below), made (%2), asked (%3).
    BatchStopped,
    ListLimitReached,
    NoMemoryForNextPassword,
    DuplicatesKept,
    // A list (%1 passwords) the list window could not take.
    ListTooBigForWindow,
    // What a screen reader is told after a new password: the strength bar's name (%1), its value
    // (%2) and its maximum (%3).
    StrengthTold,
    // The strength bar's tooltip: its hint (%1) and the settings' entropy in bits (%2).
    EntropyTip,
    // The save dialog's file types.
    TextFiles,
    AllFiles,
    // The text fields' edit menu.
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    Delete,
    SelectAll,
    // The button that stops a save waiting for another program to finish writing its file.
    Cancel,
    // What a screen reader calls the list's text field.
    PasswordList,
};

// The text, with %1, %2… taken from `values` in order; a value's own "%1" stays as it is.
QString Words(WindowText text, const QStringList& values = {});
