#include "support/FileContent.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace dmtest {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::error_code error;
    if (!in.is_open() || !std::filesystem::is_regular_file(path, error)) {
        throw std::runtime_error("cannot read " + path);
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

} // namespace dmtest
