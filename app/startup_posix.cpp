#include "startup.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

constexpr const char* HugePages = "glibc.malloc.hugetlb=1";

// A list of a million passwords goes into some 40 MB of fresh memory as its window opens, and on a
// virtual machine the first touch of each 4 KB page costs tens of microseconds: most of the time
// the window took to open, and of the first edit of a long line a copy shares. glibc backs its
// large blocks and its heap with the kernel's 2 MB pages when its tunable glibc.malloc.hugetlb
// says so, and reads tunables only as a process starts: the program starts itself once more with
// it set. Tunables someone set already are theirs, and left alone.
void StartWithHugePages(char** argv)
{
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strcmp(tunables, HugePages) == 0) {
        // Started again: what the program starts in turn (a browser) gets what it was given.
        unsetenv("GLIBC_TUNABLES");
        return;
    }
    if (tunables)
        return;
    setenv("GLIBC_TUNABLES", HugePages, 1);
    execv("/proc/self/exe", argv);
    // It could not be started again: it carries on with small pages.
    unsetenv("GLIBC_TUNABLES");
}

} // namespace

void PrepareProcess(char** argv)
{
    StartWithHugePages(argv);
    // Past a file size limit (ulimit -f) a save fails with "Stream write error" and keeps the old
    // file, instead of the program being killed with its temporary file of passwords left behind.
    std::signal(SIGXFSZ, SIG_IGN);
}
