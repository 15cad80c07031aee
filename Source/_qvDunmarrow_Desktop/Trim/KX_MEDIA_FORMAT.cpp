/*
 * Tells a clip's kind from its file name alone, without opening it, and keeps a list of the kinds
 * met.
 */
#include "Trim/KX_MEDIA_FORMAT.h"

#include "FileSystem/qvFileSystem.h"

#include <algorithm>

KX_MEDIA_FORMAT mediaFormatFromPath(const qvUtf8String& path) {
    // The comparisons need the extension without its dot; lower-casing makes "A.R3D" and "a.r3d"
    // the same kind.
    qvUtf8String extension = qvFileSystem::getFilepathExtension(path, false);
    extension.ToLowerCase();
    if (extension == "braw")
        return KX_MEDIA_FORMAT_BRAW;
    if (extension == "r3d")
        return KX_MEDIA_FORMAT_R3D;
    return KX_MEDIA_FORMAT_UNKNOWN;
}

void addFormatPresent(std::vector<KX_MEDIA_FORMAT>& formats, KX_MEDIA_FORMAT format) {
    if (format != KX_MEDIA_FORMAT_UNKNOWN && !hasFormat(formats, format))
        formats.push_back(format);
}

bool hasFormat(const std::vector<KX_MEDIA_FORMAT>& formats, KX_MEDIA_FORMAT format) {
    return std::find(formats.begin(), formats.end(), format) != formats.end();
}
