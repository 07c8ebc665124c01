#pragma once

#include <cstddef>
#include <sys/types.h>

// What the secure source needs of the system: memory for its unread bytes, and the bytes
// themselves. One implementation per system.
namespace RandomBlock {

struct Memory
{
    void* Data;
    std::size_t Bytes;
    // Whether a forked child finds the memory zeroed; where it does not, the source checks the
    // process id before every draw.
    bool ClearedInChild;
};

// Zeroed memory of at least `bytes`, kept out of core dumps where the system allows. Raises
// std::bad_alloc.
Memory Allocate(std::size_t bytes);
// Wipes the memory (its bytes would have become characters of future passwords) and frees it.
void Release(const Memory& memory);
// Fills data[0, bytes) from the system's cryptographically secure generator; false on failure.
// Raises std::bad_alloc where the generator could not be had for lack of memory.
bool Fill(unsigned char* data, std::size_t bytes);
pid_t CurrentProcess();

} // namespace RandomBlock
