#pragma once

#include "String/qvUtf8String.h"
#include "Trim/KX_MEDIA_FORMAT.h"

// The files of a camera clip besides the clip itself, named as the SDKs name them: the trims read and
// write these names, and the check that no output names an input counts the same ones. A relative path
// counts from the current folder; the names returned are absolute.
class CameraClipFiles {
public:
    // The sidecar the SDK looks for beside the clip: "NAME.sidecar" for BRAW, and for R3D the RMD path
    // the SDK gives, empty while the R3D SDK is not started. Empty for another format.
    static qvUtf8String sidecarOf(KX_MEDIA_FORMAT format, const qvUtf8String& clip);
    // The sidecar written beside a trimmed clip: "NAME.sidecar" for BRAW, and for R3D the trimmed clip's
    // name without its extension and its last 4 characters (its "_001") with ".RMD".
    static qvUtf8String trimmedSidecarOf(KX_MEDIA_FORMAT format, const qvUtf8String& trimmed);
    // The clip that a trim of input into output writes: output itself, but for R3D the SDK's
    // "BASE_001.R3D" in output's folder, whatever output's name.
    static qvUtf8String trimmedClipOf(KX_MEDIA_FORMAT format, const qvUtf8String& input,
                                      const qvUtf8String& output);
};
