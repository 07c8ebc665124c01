#pragma once

#include <stdexcept>
#include <string>

// A failure that ends the action in progress; the windows show its message (UTF-8) in the error
// box. Anything the engine cannot carry on from is raised as one of these.
class Failure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
