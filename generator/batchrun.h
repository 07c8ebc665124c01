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
    explicit BatchOutcome(std::size_t listLimit) : List(listLimit) {}

    // Why a run ended before its count without being stopped: the list could not take the next
    // password. What was made is kept.
    enum class Cut
    {
        None,
        ListFull,
        OutOfMemory
    };

    PasswordList List;
    std::size_t RemovedDuplicates = 0;
    Cut CutShort = Cut::None;
    // Duplicate removal was asked for but there was no memory for it: the list is whole.
    bool DuplicatesKept = false;
};

// Makes up to count passwords, stopping early when StopRequested is set, a step delivers nothing,
// or the list cannot take the next password (at listLimit bytes, or out of memory), then removes
// duplicates if asked. Leaves BatchActive set for the caller's output step; any other failure
// clears it and is raised.
BatchOutcome BatchRun(BatchState& state, int count, bool removeDuplicates, const BatchHooks& hooks,
                      std::size_t listLimit = PasswordList::MaxBytes);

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
