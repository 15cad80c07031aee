#pragma once

#include <string>
#include <vector>

namespace dmtest {

// Gzip bytes of a project damaged late, with the case's name.
struct DamagedProject {
    std::string name;
    std::string bytes;
};

// The project `gzip` cut short, and with a stretch overwritten, both at three quarters of its bytes: the
// inflater fails only after most of the XML has been written, so a reader that follows it has read much.
inline std::vector<DamagedProject> lateDamages(const std::string& gzip) {
    const size_t at = gzip.size() / 4 * 3;
    std::string overwritten = gzip;
    overwritten.replace(at, 64, std::string(64, '\x5a'));
    return {{"cut short", gzip.substr(0, at)}, {"overwritten", overwritten}};
}

} // namespace dmtest
