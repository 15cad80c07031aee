#pragma once

#include "String/qvUtf8String.h"

#include <vector>

// The kind of a clip, from the lower-cased extension of its path: "braw" 1, "r3d" 2, anything else 0.
enum KX_MEDIA_FORMAT : int {
    KX_MEDIA_FORMAT_UNKNOWN = 0,
    KX_MEDIA_FORMAT_BRAW = 1,
    KX_MEDIA_FORMAT_R3D = 2,
};

KX_MEDIA_FORMAT mediaFormatFromPath(const qvUtf8String& path);

// Appends 1 or 2 the first time it comes; 0 is never entered.
void addFormatPresent(std::vector<KX_MEDIA_FORMAT>& formats, KX_MEDIA_FORMAT format);

// Whether the list holds the format.
bool hasFormat(const std::vector<KX_MEDIA_FORMAT>& formats, KX_MEDIA_FORMAT format);
