#pragma once

#include "passwordlist.h"

#include <cstddef>
#include <functional>
#include <string>

// State shared by the main window's handlers for the length of the program.
struct BatchState
{
    // While set, the Generate action delivers its password to LastBatchPassword instead of
    // the password field.
    bool BatchActive = false;
    std::string LastBatchPassword; // never cleared between runs
    bool StopRequested = false;
};

// What a run needs from the window that drives it.
struct BatchHooks
{
    // Makes one password into LastBatchPassword; false when it delivered nothing (it has then
    // already told the user why).
    std::function<bool()> Generate;
    std::function<void(int)> SetProgressMaximum;
    std::function<void(int)> SetProgressPosition;
    // Processes pending user-interface events and returns.
    std::function<void()> PumpEvents;
};

struct BatchOutcome
{
    PasswordList List;
    std::size_t RemovedDuplicates = 0;
};

// Makes up to count passwords, stopping early when StopRequested is set or a step delivers
// nothing, then removes duplicates if asked. Leaves BatchActive set for the caller's output
// step; a failure (out of memory included) clears it and is raised as Failure.
BatchOutcome BatchRun(BatchState& state, int count, bool removeDuplicates, const BatchHooks& hooks);

// Clears BatchActive when the run and its output step are over, however they end.
class BatchScope
{
public:
    explicit BatchScope(BatchState& state) : m_state(state) {}
    ~BatchScope() { m_state.BatchActive = false; }
    BatchScope(const BatchScope&) = delete;
    BatchScope& operator=(const BatchScope&) = delete;

private:
    BatchState& m_state;
};
