// Passwords per second of the single-password path, from the secure source and the seeded one.
#include "generationsettings.h"
#include "passwordgenerator.h"
#include "randomsource.h"

#include <benchmark/benchmark.h>

namespace {

// The caller builds the source and the settings, so their setup stays outside the timed loop.
void Generate(benchmark::State& state, RandomSource& random, const GenerationSettings& settings)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GeneratePassword(settings, random));
    // One iteration makes one password, so items per second reads as passwords per second.
    state.SetItemsProcessed(state.iterations());
}

GenerationSettings Segmented()
{
    GenerationSettings s;
    s.Segmented = true;
    return s;
}

GenerationSettings AllSets32()
{
    GenerationSettings s;
    // The Cyrillic sets come on top of whichever sets the defaults turn on.
    s.UseCyrillicLower = s.UseCyrillicUpper = true;
    s.Length = 32;
    return s;
}

void System(benchmark::State& state, GenerationSettings settings)
{
    SystemRandom random;
    Generate(state, random, settings);
}

void Seeded(benchmark::State& state, GenerationSettings settings)
{
    // The fixed seed restarts the same sequence on each call, which keeps runs comparable.
    SeededRandom random(1);
    Generate(state, random, settings);
}

} // namespace

BENCHMARK_CAPTURE(System, defaults, GenerationSettings());
BENCHMARK_CAPTURE(System, segmented_4x4, Segmented());
BENCHMARK_CAPTURE(System, all_sets_32, AllSets32());
BENCHMARK_CAPTURE(Seeded, defaults, GenerationSettings());

BENCHMARK_MAIN();
