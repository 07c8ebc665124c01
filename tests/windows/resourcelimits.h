#pragma once

#include <cstddef>

// Windows limits a process's memory only through a job object, which Wine does not enforce, so the
// tests that need a real allocation failure are skipped here; the POSIX build runs them.
class MemoryLimit
{
public:
    explicit MemoryLimit(std::size_t) {}
    bool Ok() const { return false; }

    static constexpr const char* Unavailable()
    {
        return "no enforced per-process memory limit on Windows under Wine";
    }
};
