#include "randomblock.h"

#include <new>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/rand.h>
#include <sys/mman.h>
#include <unistd.h>

namespace RandomBlock {

Memory Allocate(std::size_t bytes)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t mapped = (bytes + page - 1) / page * page;
    void* data = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        throw std::bad_alloc();
    // Unread bytes are characters of future passwords: they stay out of core dumps.
    madvise(data, mapped, MADV_DONTDUMP);
#ifdef MADV_WIPEONFORK
    const bool cleared = madvise(data, mapped, MADV_WIPEONFORK) == 0;
#else
    const bool cleared = false;
#endif
    return {data, mapped, cleared};
}

void Release(const Memory& memory)
{
    OPENSSL_cleanse(memory.Data, memory.Bytes);
    munmap(memory.Data, memory.Bytes);
}

bool Fill(unsigned char* data, std::size_t bytes)
{
    // OpenSSL's DRBG, keyed and re-keyed from the kernel's getrandom, rather than getrandom for
    // every block: a system call per 16 KB costs more than the whole mapping of the block onto
    // passwords.
    if (RAND_priv_bytes(data, static_cast<int>(bytes)) == 1)
        return true;
    // A generator that could not be set up for lack of memory has not failed: memory has.
    bool noMemory = false;
    for (unsigned long error; (error = ERR_get_error()) != 0;)
        noMemory |= ERR_GET_REASON(error) == ERR_GET_REASON(ERR_R_MALLOC_FAILURE);
    if (noMemory)
        throw std::bad_alloc();
    return false;
}

pid_t CurrentProcess()
{
    return getpid();
}

} // namespace RandomBlock
