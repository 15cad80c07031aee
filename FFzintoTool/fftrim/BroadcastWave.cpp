#include "fftrim/BroadcastWave.h"

#include <cerrno>
#include <cstdlib>

extern "C" {
#include <libavutil/dict.h>
}

namespace BroadcastWave {

namespace {

// Fields only a bext chunk gives.
const char* const kBextOnly[] = {"time_reference", "coding_history", "originator_reference", "umid"};

// The bext name of each field FFmpeg's reader renames.
const struct {
    const char* read;
    const char* bext;
} kRenamed[] = {{"comment", "description"},
                {"encoded_by", "originator"},
                {"date", "origination_date"},
                {"creation_time", "origination_time"}};

} // namespace

bool hasBext(const AVDictionary* metadata) {
    for (const char* key : kBextOnly) {
        if (av_dict_get(metadata, key, nullptr, 0) != nullptr) {
            return true;
        }
    }
    return false;
}

void restoreBextNames(const AVDictionary* from, AVDictionary** to) {
    for (const auto& field : kRenamed) {
        const AVDictionaryEntry* entry = av_dict_get(from, field.read, nullptr, 0);
        if (entry != nullptr) {
            av_dict_set(to, field.bext, entry->value, 0);
        }
    }
}

std::string shiftedTimeReference(const char* value, int64_t samples) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long reference = std::strtoull(value, &end, 10);
    if (*value < '0' || *value > '9' || *end != '\0' || errno != 0) {
        return value;
    }
    return std::to_string(reference + static_cast<unsigned long long>(samples));
}

} // namespace BroadcastWave
