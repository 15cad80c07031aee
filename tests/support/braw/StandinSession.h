#pragma once

#include "StandinFactory.h"
#include "StandinRecorder.h"

#include "Manager/BlackmagicRawAPI.h"

#include <memory>
#include <string>
#include <vector>

class qvBRAW_Clip;

class qvBRAW_Instance;

namespace dmtest {

class BrawClipFile;

// The stand-in SDK linked in-process: a factory, a codec with its resource manager and CPU decoder
// flow, and the recorder reset before and after.
class StandinSession {
public:
    StandinSession();
    ~StandinSession();
    StandinSession(const StandinSession&) = delete;
    StandinSession& operator=(const StandinSession&) = delete;

    IBlackmagicRawFactory* factory = nullptr;
    IBlackmagicRaw* codec = nullptr;
    IBlackmagicRawResourceManager* resources = nullptr;
    IBlackmagicRawManualDecoderFlow1* flow = nullptr;

    // Writes the clip file at the path and opens it on the codec without a geometry.
    std::shared_ptr<qvBRAW_Clip> openClip(const BrawClipFile& file, const std::string& path, uint64_t id = 0);

    static braw_standin::Recorder& recorder() { return braw_standin::Recorder::instance(); }
    // The recorded calls that start with the prefix, in order.
    static std::vector<std::string> recorded(const std::string& prefix);
};

// A loaded instance on the in-process factory, its framework folder holding a library file of the
// expected size.
qvBRAW_Instance* makeInProcessInstance(StandinSession& sdk, const std::string& folder);

// A file of exactly the size the version check expects, under "<folder>BlackmagicRawAPI.framework/...".
void writeLibraryOfExpectedSize(const std::string& folder);

} // namespace dmtest
