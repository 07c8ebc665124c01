/*
 * Serves page requests with private anonymous mappings, which the kernel hands over zeroed.
 */
#include "pages.h"

#include <sys/mman.h>

void* MapPages(std::size_t bytes)
{
    void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, which is not null.
    return map == MAP_FAILED ? nullptr : map;
}

void UnmapPages(void* pages, std::size_t bytes)
{
    munmap(pages, bytes);
}

void AdviseHugePages(void* pages, std::size_t bytes)
{
    madvise(pages, bytes, MADV_HUGEPAGE);
}
