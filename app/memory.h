#pragma once

#include <malloc.h>

// Lists and long lines come and go in blocks of megabytes. By default glibc hands each such block
// back to the system when it is freed and maps fresh zeroed pages for the next one; keeping them in
// the heap for reuse spares that page-by-page work on every paste and keystroke in a long line.
inline void KeepFreedMemory()
{
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}
