#include "startup.h"

// Windows has no signal for a file size limit, and its large pages need a privilege users do not
// hold: nothing to set up.
void PrepareProcess(char**) {}
