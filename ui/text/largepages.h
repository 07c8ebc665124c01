#pragma once

#include <cstddef>
#include <memory_resource>
#include <QString>

// A list of a million passwords goes into tens of megabytes of fresh memory as its window opens,
// and so does the first edit of a long line that a copy shares. On a virtual machine the first
// touch of each small (4 KB) page costs tens of microseconds, most of the time those take. The
// memo asks for the system's large pages for such memory of its own, before it first writes it;
// where the system gives none, it keeps small pages. One file a system: largepages_*.cpp.

// The transparent huge page of x86-64 and of arm64 with 4 KB pages.
inline constexpr std::size_t LargePage = std::size_t{2} << 20;

// Asks for large pages for the whole large pages inside [data, data + bytes).
void AskForLargePages(const void* data, std::size_t bytes);

// An uninitialised text of `size` characters, its memory asked for as large pages.
QString LargeText(qsizetype size);

// Memory handed out as asked, its blocks of a large page or more asked for as large pages: the
// upstream of the memo's pools.
std::pmr::memory_resource& LargePageMemory();
