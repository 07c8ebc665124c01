#include "freememory.h"

#include <malloc.h>

void ReleaseFreeMemory()
{
    // glibc keeps freed blocks in its arenas; this returns every whole free page of them.
    malloc_trim(0);
}
