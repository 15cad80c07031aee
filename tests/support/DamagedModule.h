#pragma once

#include "support/WatchedFifo.h"

#include <optional>
#include <string>

namespace dmtest {

// An installed SDK module broken in place for the object's lifetime: cut to its first 40 KiB (the loader
// maps pages past the end of the file), cut and padded with zero bytes back to its size (the loader reads
// zeros where its tables were), replaced by a watched FIFO, or replaced by a link to /dev/zero.
class DamagedModule {
public:
    enum class Damage { Truncated, ZeroPadded, Fifo, DeviceLink };
    static constexpr Damage kEveryDamage[] = {Damage::Truncated, Damage::ZeroPadded, Damage::Fifo,
                                              Damage::DeviceLink};

    DamagedModule(const std::string& path, Damage damage);
    DamagedModule(const DamagedModule&) = delete;
    DamagedModule& operator=(const DamagedModule&) = delete;

    // False when a program blocked on the FIFO and had to be let go.
    bool neverBlocked();

    static const char* name(Damage damage);

private:
    std::optional<WatchedFifo> m_fifo;
};

} // namespace dmtest
