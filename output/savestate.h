#pragma once

#include "savewait.h"

#include <atomic>

// What the systems' save code shares: the program's way of waiting for its turn, and the count of
// saves putting text on disk.
namespace SaveState {

const SaveWait& Wait();

// Marks a save as writing while it lives.
class Writing
{
public:
    Writing();
    ~Writing();
    Writing(const Writing&) = delete;
    Writing& operator=(const Writing&) = delete;
};

// Marks a writing save as waiting for its turn, not writing, while it lives.
class Paused
{
public:
    Paused();
    ~Paused();
    Paused(const Paused&) = delete;
    Paused& operator=(const Paused&) = delete;
};

} // namespace SaveState
