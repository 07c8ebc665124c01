#pragma once

#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

// Real limits of the kernel's, for tests that make a write or an allocation fail for real. Each
// lowers the soft limit while it lives (or until Lift) and puts it back after.
class ResourceLimit
{
public:
    ResourceLimit(int resource, rlim_t value) : m_resource(resource)
    {
        ::getrlimit(m_resource, &m_saved);
        const rlimit limit{value, m_saved.rlim_max};
        m_ok = ::setrlimit(m_resource, &limit) == 0;
    }
    ~ResourceLimit() { Lift(); }
    ResourceLimit(const ResourceLimit&) = delete;
    ResourceLimit& operator=(const ResourceLimit&) = delete;

    bool Ok() const { return m_ok; }
    void Lift() { ::setrlimit(m_resource, &m_saved); }

private:
    int m_resource;
    rlimit m_saved;
    bool m_ok;
};

// Files may grow to `bytes` only. Going past the limit fails the write with EFBIG instead of
// ending the process.
class FileSizeLimit : public ResourceLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
        : ResourceLimit((::signal(SIGXFSZ, SIG_IGN), RLIMIT_FSIZE), bytes)
    {
    }
};

// The process may take `headroom` bytes of address space beyond what it has now: allocations past
// that fail with std::bad_alloc. AddressSanitizer reserves far more address space than it uses,
// so tests under it cannot set this.
class MemoryLimit : public ResourceLimit
{
public:
    explicit MemoryLimit(rlim_t headroom) : ResourceLimit(RLIMIT_AS, AddressSpaceNow() + headroom)
    {
    }

    static rlim_t AddressSpaceNow()
    {
        rlim_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        return pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
    }

    // Why the limit cannot be set here, or null where it can.
    static constexpr const char* Unavailable()
    {
#if defined(__SANITIZE_ADDRESS__)
        return "address space limits do not work under AddressSanitizer";
#else
        return nullptr;
#endif
    }
};
