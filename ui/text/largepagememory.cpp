/*
 * Provides one shared memory resource over operator new that asks for large pages for its blocks
 * before the caller first writes to them.
 */
#include "largepages.h"

#include <algorithm>
#include <new>

namespace {

// Large blocks are aligned to a large page, so that all of each is one.
class LargePageResource : public std::pmr::memory_resource
{
    static std::size_t Alignment(std::size_t bytes, std::size_t alignment)
    {
        // With alignment 16, a 3 MB block is raised to 2 MB while a 1 MB block keeps 16.
        return bytes >= LargePage ? std::max(alignment, LargePage) : alignment;
    }

    void* do_allocate(std::size_t bytes, std::size_t alignment) override
    {
        void* block = ::operator new (bytes, std::align_val_t{Alignment(bytes, alignment)});
        AskForLargePages(block, bytes);
        return block;
    }

    // Aligned delete must get the alignment that new got, so it is derived again from the same
    // size and alignment.
    void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override
    {
        ::operator delete (block, bytes, std::align_val_t{Alignment(bytes, alignment)});
    }

    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override
    {
        return this == &other;
    }
};

} // namespace

std::pmr::memory_resource& LargePageMemory()
{
    static LargePageResource memory;
    return memory;
}
