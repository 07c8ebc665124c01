#include "batchrun.h"

#include "failure.h"

#include <new>

namespace {

BatchOutcome Run(BatchState& state, int count, bool removeDuplicates, const BatchHooks& hooks)
{
    BatchOutcome outcome;
    hooks.SetProgressMaximum(count);
    for (int i = 1; i <= count; ++i) {
        if (!hooks.Generate())
            break;
        outcome.List.Append(state.LastBatchPassword);
        if (i == 1)
            outcome.List.Reserve(static_cast<std::size_t>(count),
                                 static_cast<std::size_t>(count) * state.LastBatchPassword.size());
        hooks.SetProgressPosition(i);
        hooks.PumpEvents();
        if (state.StopRequested)
            break;
    }
    if (removeDuplicates)
        outcome.RemovedDuplicates = outcome.List.RemoveDuplicates();
    return outcome;
}

} // namespace

BatchOutcome BatchRun(BatchState& state, int count, bool removeDuplicates, const BatchHooks& hooks)
{
    state.BatchActive = true;
    state.StopRequested = false;
    try {
        return Run(state, count, removeDuplicates, hooks);
    } catch (const std::bad_alloc&) {
        state.BatchActive = false;
        throw Failure("Недостаточно памяти для списка паролей: уменьшите количество паролей");
    } catch (...) {
        state.BatchActive = false;
        throw;
    }
}
