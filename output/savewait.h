#pragma once

#include <functional>
#include <QString>

// What a save does when another program is saving the same file in place and it must wait for its
// turn: `Started` is told once, with the file's name as messages show it, and `Waiting` is called
// about ten times a second, and at once after a signal, until the file is free. Whatever `Waiting`
// throws ends the wait, and the save, with the file untouched. Either may be empty.
struct SaveWait
{
    std::function<void(const QString&)> Started;
    std::function<void()> Waiting;
};
// Sets the program's way of waiting; returns the one it replaces.
SaveWait SetSaveWait(SaveWait wait);

// Whether a save is putting text on disk at this moment (false while it only waits for its turn).
// Safe to ask from any thread.
bool SaveWriting();
