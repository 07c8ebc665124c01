#include "threadsignals.h"

// Windows hands Ctrl+C and the console's close to a thread of its own, which only sets the flag
// the writer looks at; the worker threads never see it.
void KeepStopSignalsAway() {}
