#include "pages.h"

#include <windows.h>

void* MapPages(std::size_t bytes)
{
    return VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

void UnmapPages(void* pages, std::size_t)
{
    VirtualFree(pages, 0, MEM_RELEASE);
}

// Windows gives large pages only to a process holding the right to lock memory, which a desktop
// program has not.
void AdviseHugePages(void*, std::size_t) {}
