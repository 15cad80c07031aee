/*
 * Turns an application kind into display text through a table, falling back to the number itself.
 */
#include "Adobe/QV_APP_ENUM.h"

#include <array>
#include <string>

namespace {

// The kind is the index, so the order must follow QV_APP_KIND: 3 gives "After Effects", while 11
// is past the end and gives "11".
constexpr std::array<const char*, 11> kDisplayNames = {
    "Unknown",     "Premiere Pro", "Premiere Elements", "After Effects", "Adobe Media Encoder",
    "Cotton Wood", "Prelude",      "Speed Grade",       "Audition",      "Character Animator",
    "Desktop",
};

} // namespace

qvUtf8String QV_APP_ENUM::toString() const {
    if (kind < kDisplayNames.size()) {
        return qvUtf8String(kDisplayNames[kind]);
    }
    return qvUtf8String(std::to_string(static_cast<unsigned>(kind)));
}
