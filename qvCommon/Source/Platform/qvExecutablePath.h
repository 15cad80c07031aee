#pragma once

#include <string>

// The path of the running executable.
class qvExecutablePath {
public:
    // Empty when the system cannot tell.
    static std::string current();
};
