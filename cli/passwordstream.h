#pragma once

#include "textfile.h"

#include <cstdint>
#include <functional>
#include <memory>

struct GeneratorOptions;
class RandomSource;

// Told how many passwords are made so far, now and then; may throw to stop the run.
using ProgressHook = std::function<void(std::int64_t made)>;
// A random source of its own for each thread of a run.
using RandomFactory = std::function<std::unique_ptr<RandomSource>()>;

// Makes the passwords the options ask for and hands their text to the sink in pieces of about a
// megabyte. Without duplicate removal each piece goes out as soon as it is full, so memory stays
// the same for any count; with removal the whole list is kept first, as the window keeps it.
// With a factory of random sources, a long run without removal is made by several threads
// (options.Threads, or one per core), each drawing from a source of its own, and the lines come
// in no set order; the progress hook and the sink are called from the caller's thread only.
// Raises Failure as the engine does. Returns how many duplicates were removed.
std::int64_t WritePasswords(const GeneratorOptions& options, RandomSource& random,
                            const TextSink& sink, const ProgressHook& progress = {},
                            const RandomFactory& sources = {});
