#pragma once

#include "Manager/BlackmagicRawAPI.h"
#include "Manager/Clip.h"
#include "Manager/zkSettingsInitData.h"
#include "String/qvBSTR.h"
#include "Utils/QvResult.h"

#include <memory>

// Fills a clip's source settings in two phases: from the opened clip, under its mutex, then from the
// clip's first frame on the SDK thread that delivers it. Every range must be the usual one; a
// read-only value that the program would need to change fails the phase.
class SourceSettingsInitialization {
public:
    // Phase 1 into the record the clip holds; on a failure the clip drops that record.
    static QvResult initClipSourceSettingsInitData(qvBRAW_Clip& clip, IBlackmagicRaw* codec);
    // The clip-processing part of phase 1; the caller holds the clip's mutex.
    static QvResult initClipSourceSettingsInitDataSharedPrefs(qvBRAW_Clip& clip, IBlackmagicRaw* codec,
                                                              const qvBSTR& cameraType);
    // Phase 2 from a read frame.
    static QvResult getFrameInfosFromBM(IBlackmagicRawFrame* frame,
                                        std::shared_ptr<zkSettingsInitData> settings);
};
