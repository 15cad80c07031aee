#include "Platform/qvExecutablePath.h"

#include <unistd.h>
#include <vector>

namespace {
constexpr size_t kMaxPath = 1 << 16;
} // namespace

std::string qvExecutablePath::current() {
    // readlink does not say whether it cut the text: grow until the answer leaves room to spare.
    for (size_t size = 1024; size <= kMaxPath; size *= 2) {
        std::vector<char> buffer(size);
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) {
            return std::string();
        }
        if (static_cast<size_t>(n) < buffer.size()) {
            return std::string(buffer.data(), static_cast<size_t>(n));
        }
    }
    return std::string();
}
