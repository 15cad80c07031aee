/*
 * Replaces or cuts a module file at construction, in the way the Damage value selects, so that a
 * test can see how a program copes with it. Only the FIFO case keeps an object alive afterwards,
 * and neverBlocked asks that object whether a reader had to be let go.
 */
#include "support/DamagedModule.h"

#include <filesystem>

namespace dmtest {

namespace {

constexpr std::uintmax_t kKeptBytes = 40 * 1024;

} // namespace

DamagedModule::DamagedModule(const std::string& path, Damage damage) {
    namespace fs = std::filesystem;
    // Read while the file is still whole, since padding needs the original size after the cut.
    const std::uintmax_t size = fs::file_size(path);
    switch (damage) {
    case Damage::Truncated:
        fs::resize_file(path, kKeptBytes);
        break;
    case Damage::ZeroPadded:
        fs::resize_file(path, kKeptBytes);
        // Growing a file with resize_file fills the new part with zero bytes.
        fs::resize_file(path, size);
        break;
    case Damage::Fifo:
        fs::remove(path);
        // A program that blocks on it fails the test after a few seconds instead of hanging it.
        m_fifo.emplace(path, std::chrono::seconds(5));
        break;
    case Damage::DeviceLink:
        fs::remove(path);
        fs::create_symlink("/dev/zero", path);
        break;
    }
}

bool DamagedModule::neverBlocked() {
    // The other kinds of damage have no FIFO and give true.
    return !m_fifo || !m_fifo->released();
}

const char* DamagedModule::name(Damage damage) {
    switch (damage) {
    case Damage::Truncated:
        return "truncated";
    case Damage::ZeroPadded:
        return "zero-padded";
    case Damage::Fifo:
        return "FIFO";
    case Damage::DeviceLink:
        return "link to a device";
    }
    return "";
}

} // namespace dmtest
