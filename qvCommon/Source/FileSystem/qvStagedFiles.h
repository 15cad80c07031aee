#pragma once

#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"

#include <string>
#include <utility>
#include <vector>

// A set of output files written under temporary names beside their targets and put in place together
// once all are complete, so that a failed run never leaves new files of the set beside old ones.
class qvStagedFiles {
public:
    qvStagedFiles() = default;
    ~qvStagedFiles();
    qvStagedFiles(const qvStagedFiles&) = delete;
    qvStagedFiles& operator=(const qvStagedFiles&) = delete;

    // The temporary path to write target's content to.
    qvUtf8String stage(const qvUtf8String& target);
    // Renames each staged file over its target, in staging order. When one cannot be put in place after
    // others were, every target of the set is removed (a folder in a target's place stays), so that no
    // mix of two runs remains; the error names the target that failed.
    QvResult publish();
    // Removes the temporary files; no target is touched.
    void discard();

private:
    // (target, temporary)
    std::vector<std::pair<std::string, std::string>> m_files;
};
