#include "termination.h"

// A window program on Windows is asked to end by messages to its windows (WM_CLOSE,
// WM_ENDSESSION), which Qt turns into close events: nothing to catch here.
void EndOnTerminationRequests() {}
