#pragma once

#include <string>
#include <utility>
#include <vector>

namespace dmtest {

// A stand-in clip file: the good clip of tests/data (kGoodBrawClip) with edits, each a JSON pointer and the
// JSON text of its new value ("" removes the member).
class BrawClipFile {
public:
    BrawClipFile& set(const std::string& pointer, const std::string& json);
    BrawClipFile& remove(const std::string& pointer) { return set(pointer, ""); }
    // Makes the stand-in answer the call (or "<call>.<attribute code>") with the code.
    BrawClipFile& fail(const std::string& call, int code);

    // The good clip with every camera value different from its default and from the others, and a tone
    // curve of the custom gamma whose eight values all differ: a value read into the wrong field, or not
    // read at all, shows.
    static BrawClipFile withDistinctCameraValues();

    // Writes the clip and returns the path.
    std::string write(const std::string& path) const;

private:
    std::vector<std::pair<std::string, std::string>> m_edits;
};

} // namespace dmtest
