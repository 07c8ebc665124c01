/*
 * Drives a batch of passwords: on each turn the Generate hook leaves a password in the shared
 * BatchState, Keep appends it to the outcome's list, and the hooks report progress and pump
 * events. A turn that delivers nothing or cannot be stored ends the loop, and duplicate removal,
 * if asked for, still runs on what the list holds.
 */
#include "batchrun.h"

#include <new>

namespace {

using Cut = BatchOutcome::Cut;

// One Generate step; false when it delivered nothing. A password too large for the memory left is
// the end of the run, not of what it made.
bool Generate(const BatchHooks& hooks, BatchOutcome& outcome)
{
    try {
        return hooks.Generate();
    } catch (const std::bad_alloc&) {
        outcome.CutShort = Cut::OutOfMemory;
        return false;
    }
}

bool Keep(const std::string& password, BatchOutcome& outcome)
{
    switch (outcome.List.TryAppend(password)) {
    case PasswordList::AppendResult::Added:
        return true;
    case PasswordList::AppendResult::Full:
        outcome.CutShort = Cut::ListFull;
        return false;
    case PasswordList::AppendResult::OutOfMemory:
        outcome.CutShort = Cut::OutOfMemory;
        return false;
    }
    return false;
}

void RemoveDuplicates(BatchOutcome& outcome)
{
    try {
        outcome.RemovedDuplicates = outcome.List.RemoveDuplicates();
    } catch (const std::bad_alloc&) {
        // The removal takes its memory before it changes anything.
        outcome.DuplicatesKept = true;
    }
}

BatchOutcome Run(BatchState& state, int count, bool removeDuplicates, const BatchHooks& hooks,
                 std::size_t listLimit)
{
    BatchOutcome outcome(listLimit);
    hooks.SetProgressMaximum(count);
    for (int i = 1; i <= count; ++i) {
        if (!Generate(hooks, outcome) || !Keep(state.LastBatchPassword, outcome))
            break;
        // A password's size is known only once the first is made: with count 1000 and a first
        // password of 12 bytes, this asks for 1000 entries and 12000 bytes.
        if (i == 1)
            outcome.List.Reserve(static_cast<std::size_t>(count),
                                 static_cast<std::size_t>(count) * state.LastBatchPassword.size());
        hooks.SetProgressPosition(i);
        hooks.PumpEvents();
        // Tested after the append, so a stop requested while events are pumped keeps the password
        // just made.
        if (state.StopRequested)
            break;
    }
    if (removeDuplicates)
        RemoveDuplicates(outcome);
    return outcome;
}

} // namespace

BatchOutcome BatchRun(BatchState& state, int count, bool removeDuplicates, const BatchHooks& hooks,
                      std::size_t listLimit)
{
    state.BatchActive = true;
    // A stop left from an earlier run would otherwise end this one after its first password.
    state.StopRequested = false;
    try {
        return Run(state, count, removeDuplicates, hooks, listLimit);
    } catch (...) {
        state.BatchActive = false;
        throw;
    }
}
