#pragma once

#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Runs code in a forked child of the test, which starts with a copy of the test's memory.
namespace ForkedChild {

// Why no child can be forked here, or null where one can.
constexpr const char* Unavailable()
{
    return nullptr;
}

// What `body` returned in the child; empty if the child failed to send it or to end cleanly.
inline std::string Run(const std::function<std::string()>& body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t child = fork();
    if (child < 0)
        return {};
    if (child == 0) {
        const std::string bytes = body();
        const bool sent =
            write(fds[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        _exit(sent ? 0 : 1);
    }
    close(fds[1]);
    std::string got;
    char buffer[256];
    for (ssize_t r; (r = read(fds[0], buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<std::size_t>(r));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? got : std::string();
}

} // namespace ForkedChild
