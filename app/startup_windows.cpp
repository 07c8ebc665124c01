#include "startup.h"

// Windows has no signal for a file size limit, and its heap keeps freed blocks for reuse by
// itself: nothing to set up.
void PrepareProcess() {}
