#pragma once

#include <cstdint>

// Longer passwords (and phrases) are refused before any memory is taken for them.
constexpr std::int64_t MaxPasswordLength = 1'000'000;
