#include "randomblock.h"

#include <new>
#include <windows.h>

// After windows.h, whose types it uses.
#include <bcrypt.h>

namespace RandomBlock {

Memory Allocate(std::size_t bytes)
{
    // Whole pages, zeroed, of the process's own: there is no fork to inherit them.
    void* data = VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!data)
        throw std::bad_alloc();
    return {data, bytes, true};
}

void Release(const Memory& memory)
{
    SecureZeroMemory(memory.Data, memory.Bytes);
    VirtualFree(memory.Data, 0, MEM_RELEASE);
}

bool Fill(unsigned char* data, std::size_t bytes)
{
    // The system's preferred generator, which the system keys and re-keys itself; one call fills a
    // whole block.
    return BCryptGenRandom(nullptr, data, static_cast<ULONG>(bytes),
                           BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

pid_t CurrentProcess()
{
    return static_cast<pid_t>(GetCurrentProcessId());
}

} // namespace RandomBlock
