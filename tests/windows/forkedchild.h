#pragma once

#include <functional>
#include <string>

namespace ForkedChild {

// Windows starts every process afresh: none begins with a copy of another's memory, so there is
// no read-ahead a child could repeat.
constexpr const char* Unavailable()
{
    return "Windows has no fork";
}

inline std::string Run(const std::function<std::string()>&)
{
    return {};
}

} // namespace ForkedChild
