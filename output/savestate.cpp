#include "savestate.h"

#include <utility>

namespace {

SaveWait g_wait;
// Read by a watchdog thread that may end the program: a plain atomic, no lock.
std::atomic<int> g_writing{0};

} // namespace

SaveWait SetSaveWait(SaveWait wait)
{
    return std::exchange(g_wait, std::move(wait));
}

bool SaveWriting()
{
    return g_writing.load() > 0;
}

namespace SaveState {

const SaveWait& Wait()
{
    return g_wait;
}

Writing::Writing()
{
    ++g_writing;
}

Writing::~Writing()
{
    --g_writing;
}

Paused::Paused()
{
    --g_writing;
}

Paused::~Paused()
{
    ++g_writing;
}

} // namespace SaveState
