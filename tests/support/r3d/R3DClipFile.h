#pragma once

#include "support/JsonEdits.h"

#include <string>
#include <vector>

namespace dmtest {

// A stand-in R3D clip file: the good clip of tests/data (kGoodR3DClip, 48 frames) with edits, each a
// JSON pointer and the JSON text of its new value ("" removes the member).
class R3DClipFile {
public:
    R3DClipFile& set(const std::string& pointer, const std::string& json) {
        m_edits.emplace_back(pointer, json);
        return *this;
    }
    R3DClipFile& remove(const std::string& pointer) { return set(pointer, ""); }

    // Writes the clip and returns the path.
    std::string write(const std::string& path) const;

private:
    std::vector<JsonEdit> m_edits;
};

// Copies the built stand-in R3D SDK library into a "ProcessUtils" folder (ending with '/'), creating it.
void installR3DStandin(const std::string& processUtilsFolder);

} // namespace dmtest
