#include "freememory.h"

#include <malloc.h>

void ReleaseFreeMemory()
{
    // The C runtime's heap gives its free pages back to Windows on request.
    _heapmin();
}
