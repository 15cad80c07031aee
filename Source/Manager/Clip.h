#pragma once

#include "Manager/BlackmagicRawAPI.h"
#include "String/qvBSTR.h"
#include "String/qvUtf8String.h"
#include "Utils/QvResolution.h"
#include "Utils/QvResult.h"
#include "Utils/qvMutex.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class zkAttributes;
class zkSettingsInitData;

using qvBRAW_Metadata = std::vector<std::pair<qvUtf8String, qvUtf8String>>;

// One .braw file opened through the SDK, shared by the registry and its callers. Every use of the SDK
// objects is serialised by m_bmClipMutex; the members are read directly by the manager and the
// commands.
class qvBRAW_Clip {
public:
    static constexpr uint32_t kTypeTag = BrawFourCC("clip");

    uint32_t m_typeTag = kTypeTag;
    uint64_t m_id = 0;
    qvUtf8String m_filePath;
    qvBSTR m_filePathBSTR;
    bool m_isOpen = false;
    float m_frameRate = -1.0f;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint64_t m_frameCount = 0;
    std::vector<std::pair<QvResolution, uint32_t>> m_resolutions;
    std::shared_ptr<zkSettingsInitData> m_sourceSettingsInitData;
    qvBRAW_Metadata m_metadata;
    IBlackmagicRawClip* m_BM = nullptr;
    IBlackmagicRawClipEx* m_BMClipEx = nullptr;
    IBlackmagicRawClipGeometry* m_BMGeometry = nullptr;
    mutable qvMutex m_bmClipMutex;

    qvBRAW_Clip(uint64_t id, const qvUtf8String& filePath);
    ~qvBRAW_Clip();
    qvBRAW_Clip(const qvBRAW_Clip&) = delete;
    qvBRAW_Clip& operator=(const qvBRAW_Clip&) = delete;

    // Opening, reload and closing.
    QvResult openAndInit(IBlackmagicRaw* codec, IBlackmagicRawClipGeometry* geometry);
    QvResult reload(IBlackmagicRaw* codec);
    bool doesNeedToBeReloaded();
    int Close(bool keepSourceSettings);
    QvResult replaceClipByDesqueezedClipIfRectPixel(IBlackmagicRaw* codec);

    // Metadata, audio and timecode.
    int getClipMetadata(qvBRAW_Metadata& metadata);
    static qvBRAW_Metadata GetMetadataFromIterator(IBlackmagicRawMetadataIterator* iterator,
                                                   bool splitAspectRatio, double* first, double* second);
    bool getClipMetadataMetadataCommon(const qvUtf8String& key, bool lock, Variant& value);
    qvUtf8String getClipMetadata(const qvUtf8String& key, bool lock);
    bool getClipMetadataBool(const qvUtf8String& key, bool lock);
    void getAudioMetadata(qvBRAW_Metadata& metadata);
    int getTimecodeFrames(bool& isDropFrame, bool lock) const;
    qvUtf8String getTimecodeForFrame(uint64_t frame);
    qvBRAW_Metadata getMostPopularMetadata();
    // The camera's processing values and first timecode, in force; defaults without source settings.
    zkAttributes getCameraMetadataPrefs();
    QvResult getLut3DBuffers(void** cpuResource, void** gpuResource, void* context, void* commandQueue);
    static qvUtf8String makeMetadataKeyPretty(const qvUtf8String& key);

private:
    QvResult openFile(IBlackmagicRaw* codec, IBlackmagicRawClipGeometry* geometry);
    QvResult readProperties();
    QvResult readResolutions(bool sizeFailed);
    QvResult queryClipEx();
    void releaseSdkClip();
};

// One code point after the other; one-byte code points upper-cased when `all` is set, or when
// `firstLetter` is set and it is the first one.
qvUtf8String UpperStr(qvUtf8String text, bool firstLetter, bool all);
