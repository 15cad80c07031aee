#pragma once

#include "String/qvUtf8String.h"
#include "Trim/KX_MEDIA_FORMAT.h"
#include "Utils/QvResult.h"

#include <cstdint>
#include <vector>

// One clip "-show_metadata" describes: its kind and its line of the list file as read.
struct GetInfosAction {
    KX_MEDIA_FORMAT format = KX_MEDIA_FORMAT_UNKNOWN;
    qvUtf8String path;
};

// Paths a list file may hold.
inline constexpr uint64_t kMaxGetInfosPaths = 10001;

// Appends one action per non-empty line ('\n' ends a line; a '\r' stays in the path) and the formats
// they need. More than kMaxGetInfosPaths paths fail with "Too much filepaths in Txt Input", a path
// holding a NUL byte with "NUL byte in a filepath of Txt Input", the actions read so far kept.
QvResult readGetInfosTxt(const qvUtf8String& path, std::vector<GetInfosAction>& actions,
                         std::vector<KX_MEDIA_FORMAT>& formats);
