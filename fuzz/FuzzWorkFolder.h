#pragma once

#include "support/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The folder a fuzz target works in, made on first use and removed at exit. HOME points at it, so
// whatever the product keeps under the user's home lands there too; standard output goes nowhere,
// as the progress lines would only slow the run down.
class FuzzWorkFolder {
public:
    static const FuzzWorkFolder& get();

    std::string path(const std::string& name) const { return m_home.path() + "/" + name; }
    // Writes the fuzzer's bytes to `name` and answers its path.
    std::string write(const std::string& name, const uint8_t* data, size_t size) const;

private:
    FuzzWorkFolder();

    dmtest::ScopedHome m_home;
};
