#include "startup.h"

// Windows has no signal for a file size limit: nothing to set up.
void PrepareProcess() {}
