/*
 * Works out the names of the files that go with a camera clip, from the paths and the format alone
 * for BRAW, and with the R3D SDK's help for the sidecar of an R3D input. Each public method first
 * makes its path absolute, then builds the new name in that path's folder.
 */
#include "Special_Codecs/CameraClipFiles.h"

#include "FileSystem/qvFileSystem.h"
#include "FileSystem/qvUtf8Path.h"
#include "Special_Codecs/R3DSDK.h"

#include <cctype>
#include <string>

namespace {

qvUtf8String inFolderOf(const qvUtf8String& path, const qvUtf8String& name) {
    return qvFileSystem::getParentFolder(path) + qvUtf8Path::GetEnvSlashChar() + name;
}

qvUtf8String besideClip(const qvUtf8String& clip, const char* suffix) {
    qvUtf8String path = inFolderOf(clip, qvFileSystem::getFilenameFromPath(clip, false) + suffix);
    // Applies to the whole path, folders included, so that it holds one kind of separator.
    if (qvUtf8Path::GetEnvSlashChar() == '/')
        path.Replace('\\', '/');
    else
        path.Replace('/', '\\');
    return path;
}

// A clip's name without its extension and the "_NNN" of its reel: the name the SDK gives its trims.
std::string r3dBaseName(const qvUtf8String& clip) {
    std::string name = qvFileSystem::getFilenameFromPath(clip, false).Str();
    const size_t size = name.size();
    // The cast is needed because isdigit is undefined for a negative char, which a byte of a UTF-8
    // name can be.
    const auto digit = [&name](size_t i) { return std::isdigit(static_cast<unsigned char>(name[i])) != 0; };
    // "A001_C002_003" becomes "A001_C002", while "A001_C002" stays whole. The size test comes
    // first: it keeps the indexes in range and leaves a bare "_001" as it is.
    if (size > 4 && name[size - 4] == '_' && digit(size - 3) && digit(size - 2) && digit(size - 1))
        name.resize(size - 4);
    return name;
}

} // namespace

qvUtf8String CameraClipFiles::sidecarOf(KX_MEDIA_FORMAT format, const qvUtf8String& clip) {
    const qvUtf8String path = qvFileSystem::getAbsolutePath(clip);
    switch (format) {
    case KX_MEDIA_FORMAT_BRAW:
        return besideClip(path, ".sidecar");
    case KX_MEDIA_FORMAT_R3D:
        return R3DSDK::ExpectedRmdPath(path.c_str());
    default:
        return qvUtf8String();
    }
}

qvUtf8String CameraClipFiles::trimmedSidecarOf(KX_MEDIA_FORMAT format, const qvUtf8String& trimmed) {
    const qvUtf8String path = qvFileSystem::getAbsolutePath(trimmed);
    switch (format) {
    case KX_MEDIA_FORMAT_BRAW:
        return besideClip(path, ".sidecar");
    case KX_MEDIA_FORMAT_R3D: {
        const qvUtf8String name = qvFileSystem::getFilenameFromPath(path, false);
        const uint64_t length = name.Length();
        // "A001_001.R3D" gives "A001.RMD". The length test keeps the subtraction from wrapping
        // below zero; a name of 4 characters or fewer gives just ".RMD".
        return inFolderOf(path, name.Substr(0, length > 4 ? length - 4 : 0) + ".RMD");
    }
    default:
        return qvUtf8String();
    }
}

qvUtf8String CameraClipFiles::trimmedClipOf(KX_MEDIA_FORMAT format, const qvUtf8String& input,
                                            const qvUtf8String& output) {
    const qvUtf8String path = qvFileSystem::getAbsolutePath(output);
    if (format != KX_MEDIA_FORMAT_R3D)
        return path;
    // Only the folder of output counts: "clip_003.R3D" trimmed to "/out/x.R3D" gives
    // "/out/clip_001.R3D".
    return inFolderOf(path, r3dBaseName(qvFileSystem::getAbsolutePath(input)) + "_001.R3D");
}
