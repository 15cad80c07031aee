#include "support/braw/BrawClipFile.h"

#include "support/FileContent.h"
#include "support/JsonEdits.h"
#include "support/TestData.h"

namespace dmtest {

BrawClipFile& BrawClipFile::set(const std::string& pointer, const std::string& json) {
    m_edits.emplace_back(pointer, json);
    return *this;
}

BrawClipFile& BrawClipFile::fail(const std::string& call, int code) {
    return set("/failures/" + call, std::to_string(code));
}

std::string BrawClipFile::write(const std::string& path) const {
    writeFile(path, editedJsonFile(kGoodBrawClip, m_edits));
    return path;
}

} // namespace dmtest
