#include "startup.h"

#include <csignal>

void PrepareProcess()
{
    // Past a file size limit (ulimit -f) a save fails with "Stream write error" and keeps the old
    // file, instead of the program being killed with its temporary file of passwords left behind.
    std::signal(SIGXFSZ, SIG_IGN);
}
