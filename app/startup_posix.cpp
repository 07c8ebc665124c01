#include "startup.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/auxv.h>
#include <unistd.h>

namespace {

constexpr const char* HugePages = "glibc.malloc.hugetlb=1";
// Set beside the tunable for the second start only, so that it knows the tunable is its own.
constexpr const char* Restarted = "TRELVIX_HUGE_PAGES";

// A list of a million passwords goes into some 40 MB of fresh memory as its window opens, and on a
// virtual machine the first touch of each 4 KB page costs tens of microseconds: most of the time
// the window took to open, and of the first edit of a long line a copy shares. glibc backs its
// large blocks and its heap with the kernel's 2 MB pages when its tunable glibc.malloc.hugetlb
// says so, and reads tunables only as a process starts: the program starts itself once more with
// it set.
void StartWithHugePages(char** argv)
{
    if (std::getenv(Restarted)) {
        // Started again: what the program starts in turn (a browser) gets what it was given.
        unsetenv(Restarted);
        unsetenv("GLIBC_TUNABLES");
        return;
    }
    // Tunables someone set are theirs. A program run under a preloading tool (valgrind, heaptrack)
    // stays the process the tool watches.
    const char* preload = std::getenv("LD_PRELOAD");
    if (std::getenv("GLIBC_TUNABLES") || (preload && *preload))
        return;
    // The program's own path as it was started: /proc/self/exe would be the dynamic loader when
    // the loader was run with the program as its argument.
    const auto* path = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    if (!path)
        return;
    setenv("GLIBC_TUNABLES", HugePages, 1);
    setenv(Restarted, "1", 1);
    execv(path, argv);
    // It could not be started again: it carries on with small pages.
    unsetenv(Restarted);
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
