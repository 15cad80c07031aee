#include "support/r3d/R3DClipFile.h"

#include "support/FileContent.h"
#include "support/TestData.h"

#include <filesystem>

namespace dmtest {

std::string R3DClipFile::write(const std::string& path) const {
    writeFile(path, editedJsonFile(kGoodR3DClip, m_edits));
    return path;
}

// A library left from an earlier run is overwritten, so repeated installs into one folder succeed.
void installR3DStandin(const std::string& processUtilsFolder) {
    std::filesystem::create_directories(processUtilsFolder);
    std::filesystem::copy_file(DM_R3D_STANDIN_MODULE, processUtilsFolder + "REDR3D.dylib",
                               std::filesystem::copy_options::overwrite_existing);
}

} // namespace dmtest
