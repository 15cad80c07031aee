#pragma once

// The Blackmagic RAW SDK as this program calls it, in the program's own words: reference-counted
// interfaces asked for by a 16-byte interface id, signed result codes (negative fails), values carried
// in a tagged Variant, four-character codes and a string handle. Only the calls and values the program
// uses are declared. A module that implements it exports one C entry point (kBrawCreateFactorySymbol)
// which hands out a new factory. Only standard C++ is used here, so a module can be built from it alone.

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80000001u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80000005u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80000008u);

// A four-character code, first character in the most significant byte: 'cpub' is 0x63707562.
constexpr uint32_t BrawFourCC(const char (&code)[5]) {
    return (uint32_t{static_cast<uint8_t>(code[0])} << 24) | (uint32_t{static_cast<uint8_t>(code[1])} << 16) |
           (uint32_t{static_cast<uint8_t>(code[2])} << 8) | uint32_t{static_cast<uint8_t>(code[3])};
}

// Where decoding runs.
namespace brawPipeline {
inline constexpr uint32_t kCpu = BrawFourCC("cpub");
inline constexpr uint32_t kCuda = BrawFourCC("cuda");
inline constexpr uint32_t kMetal = BrawFourCC("metl");
inline constexpr uint32_t kOpenCL = BrawFourCC("opcl");
} // namespace brawPipeline

// The instruction set of a pipeline's device.
namespace brawInstructionSet {
inline constexpr uint32_t kSse41 = BrawFourCC("se41");
inline constexpr uint32_t kAvx = BrawFourCC("avx_");
inline constexpr uint32_t kAvx2 = BrawFourCC("avx2");
} // namespace brawInstructionSet

// Which graphics interface a device shares its buffers with.
namespace brawInterop {
inline constexpr uint32_t kNone = BrawFourCC("none");
inline constexpr uint32_t kOpenGL = BrawFourCC("opgl");
} // namespace brawInterop

// The kind of memory a buffer lives in, one per pipeline.
namespace brawBufferKind {
inline constexpr uint32_t kCpu = BrawFourCC("cpub");
inline constexpr uint32_t kCuda = BrawFourCC("cudb");
inline constexpr uint32_t kMetal = BrawFourCC("metb");
inline constexpr uint32_t kOpenCL = BrawFourCC("oclb");
} // namespace brawBufferKind

// What a buffer is made for: a buffer in CPU memory, the GPU copy of a decoded image, and a GPU
// buffer the process job works in or writes to.
namespace brawBufferUse {
inline constexpr uint32_t kCpuBuffer = BrawFourCC("rcwc");
inline constexpr uint32_t kDecodedOnGpu = BrawFourCC("rgwc");
inline constexpr uint32_t kGpuWork = BrawFourCC("rgwg");
} // namespace brawBufferUse

// The layout of a processed image: channel order, bits per channel (Float is float32), and Planes when
// each channel is a plane of its own.
namespace brawImageFormat {
inline constexpr uint32_t kRgba8 = BrawFourCC("rgba");
inline constexpr uint32_t kBgra8 = BrawFourCC("bgra");
inline constexpr uint32_t kRgba16 = BrawFourCC("16al");
inline constexpr uint32_t kBgra16 = BrawFourCC("16la");
inline constexpr uint32_t kRgb16 = BrawFourCC("16il");
inline constexpr uint32_t kRgb16Planes = BrawFourCC("16pl");
inline constexpr uint32_t kRgbFloat = BrawFourCC("f32s");
inline constexpr uint32_t kRgbFloatPlanes = BrawFourCC("f32p");
inline constexpr uint32_t kBgraFloat = BrawFourCC("f32a");
} // namespace brawImageFormat

// The resolution scale of a clip's full resolution; the other scales are the SDK's own.
inline constexpr uint32_t kBrawFullResolution = BrawFourCC("full");

// The modes a clip geometry is given: off, following the clip's metadata, flipped vertically.
namespace brawGeometryMode {
inline constexpr uint32_t kOff = BrawFourCC("dsbl");
inline constexpr uint32_t kFromMetadata = BrawFourCC("meta");
inline constexpr uint32_t kFlipVertical = BrawFourCC("flpy");
} // namespace brawGeometryMode

// The settings the SDK applies to a whole clip: colour science generation, gamut and its compression,
// gamma with its tone curve (contrast to video black level), highlight recovery, 3D LUT mode, and the
// names of the clip's embedded and sidecar 3D LUTs.
namespace brawClipAttribute {
inline constexpr uint32_t kColorScience = BrawFourCC("csgn");
inline constexpr uint32_t kGamut = BrawFourCC("gamt");
inline constexpr uint32_t kGamutCompression = BrawFourCC("gace");
inline constexpr uint32_t kGamma = BrawFourCC("gama");
inline constexpr uint32_t kContrast = BrawFourCC("tcon");
inline constexpr uint32_t kSaturation = BrawFourCC("tsat");
inline constexpr uint32_t kMidpoint = BrawFourCC("tmid");
inline constexpr uint32_t kHighlights = BrawFourCC("thih");
inline constexpr uint32_t kShadows = BrawFourCC("tsha");
inline constexpr uint32_t kWhiteLevel = BrawFourCC("twit");
inline constexpr uint32_t kBlackLevel = BrawFourCC("tblk");
inline constexpr uint32_t kVideoBlackLevel = BrawFourCC("tvbl");
inline constexpr uint32_t kHighlightRecovery = BrawFourCC("hlry");
inline constexpr uint32_t kLutMode = BrawFourCC("lutm");
inline constexpr uint32_t kEmbeddedLut = BrawFourCC("emln");
inline constexpr uint32_t kSidecarLut = BrawFourCC("scln");
} // namespace brawClipAttribute

// The settings the SDK applies to each frame: ISO, white balance in kelvin and its tint, exposure.
namespace brawFrameAttribute {
inline constexpr uint32_t kIso = BrawFourCC("fiso");
inline constexpr uint32_t kColorTemp = BrawFourCC("wbkv");
inline constexpr uint32_t kTint = BrawFourCC("wbtn");
inline constexpr uint32_t kExposure = BrawFourCC("expo");
} // namespace brawFrameAttribute

// ---- Interface ids ----------------------------------------------------------------------------------

struct BrawIID {
    uint8_t bytes[16];
};

constexpr bool operator==(const BrawIID& a, const BrawIID& b) {
    for (int i = 0; i < 16; ++i) {
        if (a.bytes[i] != b.bytes[i])
            return false;
    }
    return true;
}

constexpr BrawIID MakeBrawIID(uint8_t index) {
    return BrawIID{{'D', 'u', 'n', 'm', 'a', 'r', 'r', 'o', 'w', '.', 'B', 'R', 'A', 'W', 0, index}};
}

// The interfaces the program asks objects for.
inline constexpr BrawIID IID_IBlackmagicRawConfiguration = MakeBrawIID(3);
inline constexpr BrawIID IID_IBlackmagicRawConfigurationEx = MakeBrawIID(4);
inline constexpr BrawIID IID_IBlackmagicRawManualDecoderFlow1 = MakeBrawIID(6);
inline constexpr BrawIID IID_IBlackmagicRawManualDecoderFlow2 = MakeBrawIID(7);
inline constexpr BrawIID IID_IBlackmagicRawToneCurve = MakeBrawIID(8);
inline constexpr BrawIID IID_IBlackmagicRawClipEx = MakeBrawIID(11);
inline constexpr BrawIID IID_IBlackmagicRawClipResolutions = MakeBrawIID(12);
inline constexpr BrawIID IID_IBlackmagicRawClipAudio = MakeBrawIID(13);
inline constexpr BrawIID IID_IBlackmagicRawClipProcessingAttributes = MakeBrawIID(15);
inline constexpr BrawIID IID_IBlackmagicRawFrameProcessingAttributes = MakeBrawIID(16);

// ---- Strings ----------------------------------------------------------------------------------------

// Stands for the platform string of the SDK: the bytes of a text, handed over unchanged. A string
// handed in is only read by the receiver; a string handed out (an out parameter or a Variant) belongs
// to the receiver, who releases it.
struct BrawString {
    std::string text;
};
using BrawStringRef = BrawString*;

inline BrawStringRef BrawStringCreate(const char* utf8) {
    return new (std::nothrow) BrawString{utf8 != nullptr ? utf8 : ""};
}
inline const char* BrawStringGetUtf8(const BrawString* string) {
    return string != nullptr ? string->text.c_str() : "";
}
inline void BrawStringRelease(BrawStringRef string) {
    delete string;
}

// ---- Variant and its arrays -------------------------------------------------------------------------

// The kind of value a Variant holds.
enum class BlackmagicRawVariantType : uint32_t {
    Empty = 0,
    U8 = 1,
    S16 = 2,
    U16 = 3,
    S32 = 4,
    U32 = 5,
    Float32 = 6,
    String = 7,
    SafeArray = 8,
};

// A one-dimensional array of numbers, count elements from lowerBound on.
struct SafeArray {
    BlackmagicRawVariantType elementType;
    void* data;
    int32_t lowerBound;
    uint32_t count;
};

struct Variant {
    BlackmagicRawVariantType type;
    union {
        uint8_t u8;
        int16_t s16;
        uint16_t u16;
        int32_t s32;
        uint32_t u32;
        float f32;
        BrawStringRef string;
        SafeArray* array;
    };
};

// Bytes of one element of an array of that type; 0 for the types an array cannot hold.
inline uint32_t SafeArrayElementSize(BlackmagicRawVariantType type) {
    switch (type) {
    case BlackmagicRawVariantType::U8:
        return 1;
    case BlackmagicRawVariantType::S16:
    case BlackmagicRawVariantType::U16:
        return 2;
    case BlackmagicRawVariantType::S32:
    case BlackmagicRawVariantType::U32:
    case BlackmagicRawVariantType::Float32:
        return 4;
    default:
        return 0;
    }
}

inline HRESULT SafeArrayAccessData(SafeArray* array, void** data) {
    if (array == nullptr || data == nullptr)
        return E_POINTER;
    *data = array->data;
    return S_OK;
}

inline HRESULT SafeArrayGetVartype(SafeArray* array, BlackmagicRawVariantType* type) {
    if (array == nullptr || type == nullptr)
        return E_POINTER;
    *type = array->elementType;
    return S_OK;
}

// Arrays have one dimension: any other fails.
inline HRESULT SafeArrayGetLBound(SafeArray* array, uint32_t dimension, int32_t* lowerBound) {
    if (array == nullptr || lowerBound == nullptr || dimension != 1)
        return E_FAIL;
    *lowerBound = array->lowerBound;
    return S_OK;
}

// The index of the last element: one below the lower bound for an empty array.
inline HRESULT SafeArrayGetUBound(SafeArray* array, uint32_t dimension, int32_t* upperBound) {
    if (array == nullptr || upperBound == nullptr || dimension != 1)
        return E_FAIL;
    *upperBound = static_cast<int32_t>(int64_t{array->lowerBound} + array->count - 1);
    return S_OK;
}

inline HRESULT VariantInit(Variant* variant) {
    if (variant == nullptr)
        return E_POINTER;
    std::memset(static_cast<void*>(variant), 0, sizeof(Variant));
    variant->type = BlackmagicRawVariantType::Empty;
    return S_OK;
}

// Releases the string or array the Variant holds and empties it.
inline HRESULT VariantClear(Variant* variant) {
    if (variant == nullptr)
        return E_POINTER;
    if (variant->type == BlackmagicRawVariantType::String) {
        BrawStringRelease(variant->string);
    } else if (variant->type == BlackmagicRawVariantType::SafeArray && variant->array != nullptr) {
        delete[] static_cast<uint8_t*>(variant->array->data);
        delete variant->array;
    }
    return VariantInit(variant);
}

// ---- Interfaces -------------------------------------------------------------------------------------

class IBlackmagicRawJob;
class IBlackmagicRawFrame;
class IBlackmagicRawProcessedImage;
class IBlackmagicRawClip;
class IBlackmagicRawClipGeometry;
class IBlackmagicRawClipProcessingAttributes;
class IBlackmagicRawFrameProcessingAttributes;
class IBlackmagicRawPipelineDevice;

// Objects live as long as a reference is held; nobody deletes them through an interface.
class IUnknown {
public:
    virtual HRESULT QueryInterface(const BrawIID& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

// The program's receiver of job completions, called on the SDK's threads.
class IBlackmagicRawCallback : public IUnknown {
public:
    virtual void ReadComplete(IBlackmagicRawJob* job, HRESULT result, IBlackmagicRawFrame* frame) = 0;
    virtual void DecodeComplete(IBlackmagicRawJob* job, HRESULT result) = 0;
    virtual void ProcessComplete(IBlackmagicRawJob* job, HRESULT result,
                                 IBlackmagicRawProcessedImage* image) = 0;
    // progress runs from 0 to 1.
    virtual void TrimProgress(IBlackmagicRawJob* job, float progress) = 0;
    virtual void TrimComplete(IBlackmagicRawJob* job, HRESULT result) = 0;
    virtual void SidecarMetadataParseWarning(IBlackmagicRawClip* clip, BrawStringRef fileName,
                                             uint32_t lineNumber, BrawStringRef info) = 0;
    virtual void SidecarMetadataParseError(IBlackmagicRawClip* clip, BrawStringRef fileName,
                                           uint32_t lineNumber, BrawStringRef info) = 0;
    virtual void PreparePipelineComplete(void* userData, HRESULT result) = 0;

protected:
    ~IBlackmagicRawCallback() = default;
};

// A job starts on Submit; its maker may release it once submitted. Its completion arrives on the
// SDK's thread through the codec's callback.
class IBlackmagicRawJob : public IUnknown {
public:
    virtual HRESULT Submit() = 0;
    virtual HRESULT SetUserData(void* userData) = 0;
    virtual HRESULT GetUserData(void** userData) = 0;

protected:
    ~IBlackmagicRawJob() = default;
};

// Walks key and value pairs: the iterator starts on the first entry; GetKey fails past the last.
class IBlackmagicRawMetadataIterator : public IUnknown {
public:
    virtual HRESULT Next() = 0;
    virtual HRESULT GetKey(BrawStringRef* key) = 0;
    virtual HRESULT GetData(Variant* data) = 0;

protected:
    ~IBlackmagicRawMetadataIterator() = default;
};

// A clip's 3D LUT as a resource in GPU or CPU memory; the resources belong to the LUT.
class IBlackmagicRawPost3DLUT : public IUnknown {
public:
    virtual HRESULT GetResourceGPU(void* context, void* commandQueue, uint32_t* type, void** resource) = 0;
    virtual HRESULT GetResourceCPU(void** resource) = 0;

protected:
    ~IBlackmagicRawPost3DLUT() = default;
};

// Setting a read-only attribute fails. A list query without an array gives the count only.
class IBlackmagicRawClipProcessingAttributes : public IUnknown {
public:
    virtual HRESULT GetClipAttribute(uint32_t attribute, Variant* value) = 0;
    virtual HRESULT SetClipAttribute(uint32_t attribute, Variant* value) = 0;
    virtual HRESULT GetClipAttributeRange(uint32_t attribute, Variant* minimum, Variant* maximum,
                                          bool* readOnly) = 0;
    virtual HRESULT GetClipAttributeList(uint32_t attribute, Variant* array, uint32_t* count,
                                         bool* readOnly) = 0;
    virtual HRESULT GetPost3DLUT(IBlackmagicRawPost3DLUT** lut) = 0;

protected:
    ~IBlackmagicRawClipProcessingAttributes() = default;
};

class IBlackmagicRawFrameProcessingAttributes : public IUnknown {
public:
    virtual HRESULT GetFrameAttribute(uint32_t attribute, Variant* value) = 0;
    virtual HRESULT SetFrameAttribute(uint32_t attribute, Variant* value) = 0;
    virtual HRESULT GetFrameAttributeRange(uint32_t attribute, Variant* minimum, Variant* maximum,
                                           bool* readOnly) = 0;
    virtual HRESULT GetFrameAttributeList(uint32_t attribute, Variant* array, uint32_t* count,
                                          bool* readOnly) = 0;
    virtual HRESULT GetISOList(uint32_t* array, uint32_t* count, bool* readOnly) = 0;

protected:
    ~IBlackmagicRawFrameProcessingAttributes() = default;
};

// A read frame, valid during the read completion. QueryInterface gives its own processing
// attributes (IBlackmagicRawFrameProcessingAttributes).
class IBlackmagicRawFrame : public IUnknown {
public:
    virtual HRESULT SetResourceFormat(uint32_t format) = 0;
    virtual HRESULT SetResolutionScale(uint32_t scale) = 0;
    virtual HRESULT GetMetadataIterator(IBlackmagicRawMetadataIterator** iterator) = 0;
    virtual HRESULT CloneFrameProcessingAttributes(IBlackmagicRawFrameProcessingAttributes** attributes) = 0;

protected:
    ~IBlackmagicRawFrame() = default;
};

class IBlackmagicRawProcessedImage : public IUnknown {
public:
    virtual HRESULT GetWidth(uint32_t* width) = 0;
    virtual HRESULT GetHeight(uint32_t* height) = 0;
    virtual HRESULT GetResourceType(uint32_t* type) = 0;
    virtual HRESULT GetResourceFormat(uint32_t* format) = 0;
    virtual HRESULT GetResourceSizeBytes(uint32_t* sizeBytes) = 0;

protected:
    ~IBlackmagicRawProcessedImage() = default;
};

class IBlackmagicRawClipGeometry : public IUnknown {
public:
    // brawGeometryMode::kOff, kFromMetadata, or a desqueeze factor ('2x__', '18x_', '166x', '16x_',
    // '15x_', '133x').
    virtual HRESULT SetDesqueeze(uint32_t mode) = 0;
    // brawGeometryMode::kOff or kFlipVertical.
    virtual HRESULT SetFlip(uint32_t mode) = 0;

protected:
    ~IBlackmagicRawClipGeometry() = default;
};

// QueryInterface gives IBlackmagicRawClipEx, IBlackmagicRawClipResolutions, IBlackmagicRawClipAudio
// (when the clip has audio) and IBlackmagicRawClipProcessingAttributes.
class IBlackmagicRawClip : public IUnknown {
public:
    virtual HRESULT GetWidth(uint32_t* width) = 0;
    virtual HRESULT GetHeight(uint32_t* height) = 0;
    virtual HRESULT GetFrameRate(float* frameRate) = 0;
    virtual HRESULT GetFrameCount(uint64_t* frameCount) = 0;
    virtual HRESULT GetTimecodeForFrame(uint64_t frameIndex, BrawStringRef* timecode) = 0;
    virtual HRESULT GetMetadataIterator(IBlackmagicRawMetadataIterator** iterator) = 0;
    virtual HRESULT GetMetadata(BrawStringRef key, Variant* value) = 0;
    virtual HRESULT GetCameraType(BrawStringRef* cameraType) = 0;
    virtual HRESULT CloneClipProcessingAttributes(IBlackmagicRawClipProcessingAttributes** attributes) = 0;
    virtual HRESULT GetSidecarFileAttached(bool* attached) = 0;
    virtual HRESULT CloneWithGeometry(IBlackmagicRawClipGeometry* geometry, IBlackmagicRawClip** clip) = 0;
    virtual HRESULT CreateJobTrim(BrawStringRef fileName, uint64_t frameIndex, uint64_t frameCount,
                                  IBlackmagicRawClipProcessingAttributes* clipAttributes,
                                  IBlackmagicRawFrameProcessingAttributes* frameAttributes,
                                  IBlackmagicRawJob** job) = 0;

protected:
    ~IBlackmagicRawClip() = default;
};

class IBlackmagicRawClipEx : public IUnknown {
public:
    virtual HRESULT GetBitStreamSizeBytes(uint64_t frameIndex, uint32_t* sizeBytes) = 0;
    virtual HRESULT CreateJobReadFrame(uint64_t frameIndex, void* bitStream, uint32_t bitStreamSizeBytes,
                                       IBlackmagicRawJob** job) = 0;
    // The start timecode as a frame number, and whether it is drop-frame.
    virtual HRESULT QueryTimecodeInfo(uint32_t* baseFrameIndex, bool* isDropFrame) = 0;

protected:
    ~IBlackmagicRawClipEx() = default;
};

class IBlackmagicRawClipResolutions : public IUnknown {
public:
    virtual HRESULT GetResolutionCount(uint32_t* count) = 0;
    virtual HRESULT GetResolution(uint32_t index, uint32_t* width, uint32_t* height) = 0;
    virtual HRESULT GetClosestResolutionForScale(uint32_t scale, uint32_t* width, uint32_t* height) = 0;
    virtual HRESULT GetClosestScaleForResolution(uint32_t width, uint32_t height, uint32_t* scale) = 0;

protected:
    ~IBlackmagicRawClipResolutions() = default;
};

class IBlackmagicRawClipAudio : public IUnknown {
public:
    virtual HRESULT GetAudioBitDepth(uint32_t* bitDepth) = 0;
    virtual HRESULT GetAudioChannelCount(uint32_t* channelCount) = 0;
    virtual HRESULT GetAudioSampleRate(uint32_t* sampleRate) = 0;
    virtual HRESULT GetAudioSampleCount(uint64_t* sampleCount) = 0;

protected:
    ~IBlackmagicRawClipAudio() = default;
};

class IBlackmagicRawToneCurve : public IUnknown {
public:
    virtual HRESULT GetToneCurve(BrawStringRef cameraType, BrawStringRef gamma, uint16_t colorScienceGen,
                                 float* contrast, float* saturation, float* midpoint, float* highlights,
                                 float* shadows, float* blackLevel, float* whiteLevel,
                                 uint16_t* videoBlackLevel) = 0;

protected:
    ~IBlackmagicRawToneCurve() = default;
};

class IBlackmagicRawResourceManager : public IUnknown {
public:
    virtual HRESULT CreateResource(void* context, void* commandQueue, uint32_t sizeBytes, uint32_t type,
                                   uint32_t usage, void** resource) = 0;
    virtual HRESULT ReleaseResource(void* context, void* commandQueue, void* resource, uint32_t type) = 0;
    virtual HRESULT CopyResource(void* context, void* commandQueue, void* source, uint32_t sourceType,
                                 void* destination, uint32_t destinationType, uint32_t sizeBytes,
                                 bool copyAsync) = 0;

protected:
    ~IBlackmagicRawResourceManager() = default;
};

// The manual decoding flow on the CPU: the caller owns every buffer.
class IBlackmagicRawManualDecoderFlow1 : public IUnknown {
public:
    virtual HRESULT PopulateFrameStateBuffer(IBlackmagicRawFrame* frame,
                                             IBlackmagicRawClipProcessingAttributes* clipAttributes,
                                             IBlackmagicRawFrameProcessingAttributes* frameAttributes,
                                             void* frameState, uint32_t frameStateSizeBytes) = 0;
    virtual HRESULT GetFrameStateSizeBytes(uint32_t* sizeBytes) = 0;
    virtual HRESULT GetDecodedSizeBytes(void* frameState, uint32_t* sizeBytes) = 0;
    virtual HRESULT GetProcessedSizeBytes(void* frameState, uint32_t* sizeBytes) = 0;
    virtual HRESULT CreateJobDecode(void* frameState, void* bitStream, void* decodedBuffer,
                                    IBlackmagicRawJob** job) = 0;
    virtual HRESULT CreateJobProcess(void* frameState, void* decodedBuffer, void* processedBuffer,
                                     void* post3DLUTBuffer, IBlackmagicRawJob** job) = 0;

protected:
    ~IBlackmagicRawManualDecoderFlow1() = default;
};

// The manual decoding flow on a GPU pipeline.
class IBlackmagicRawManualDecoderFlow2 : public IUnknown {
public:
    virtual HRESULT PopulateFrameStateBuffer(IBlackmagicRawFrame* frame,
                                             IBlackmagicRawClipProcessingAttributes* clipAttributes,
                                             IBlackmagicRawFrameProcessingAttributes* frameAttributes,
                                             void* frameState, uint32_t frameStateSizeBytes) = 0;
    virtual HRESULT GetFrameStateSizeBytes(uint32_t* sizeBytes) = 0;
    virtual HRESULT GetDecodedSizeBytes(void* frameState, uint32_t* sizeBytes) = 0;
    virtual HRESULT GetWorkingSizeBytes(void* frameState, uint32_t* sizeBytes) = 0;
    virtual HRESULT GetProcessedSizeBytes(void* frameState, uint32_t* sizeBytes) = 0;
    virtual HRESULT CreateJobDecode(void* frameState, void* bitStream, void* decodedBuffer,
                                    IBlackmagicRawJob** job) = 0;
    virtual HRESULT CreateJobProcess(void* context, void* commandQueue, void* frameState, void* decodedBuffer,
                                     void* workingBuffer, void* processedBuffer, void* post3DLUTBuffer,
                                     IBlackmagicRawJob** job) = 0;

protected:
    ~IBlackmagicRawManualDecoderFlow2() = default;
};

class IBlackmagicRawConfiguration : public IUnknown {
public:
    virtual HRESULT SetPipeline(uint32_t pipeline, void* context, void* commandQueue) = 0;
    virtual HRESULT GetPipeline(uint32_t* pipeline, void** context, void** commandQueue) = 0;
    virtual HRESULT IsPipelineSupported(uint32_t pipeline, bool* supported) = 0;
    virtual HRESULT GetCPUThreads(uint32_t* threadCount) = 0;
    virtual HRESULT GetMaxCPUThreadCount(uint32_t* threadCount) = 0;
    virtual HRESULT GetWriteMetadataPerFrame(bool* writePerFrame) = 0;
    virtual HRESULT SetFromDevice(IBlackmagicRawPipelineDevice* device) = 0;
    virtual HRESULT GetVersion(BrawStringRef* version) = 0;
    virtual HRESULT GetCameraSupportVersion(BrawStringRef* version) = 0;

protected:
    ~IBlackmagicRawConfiguration() = default;
};

class IBlackmagicRawConfigurationEx : public IUnknown {
public:
    virtual HRESULT GetResourceManager(IBlackmagicRawResourceManager** resourceManager) = 0;

protected:
    ~IBlackmagicRawConfigurationEx() = default;
};

// The codec. QueryInterface gives the configuration, the extended configuration, both manual
// decoder flows and the tone curve. FlushJobs returns once every submitted job has completed and
// its callbacks have returned.
class IBlackmagicRaw : public IUnknown {
public:
    virtual HRESULT OpenClip(BrawStringRef fileName, IBlackmagicRawClip** clip) = 0;
    virtual HRESULT OpenClipWithGeometry(BrawStringRef fileName, IBlackmagicRawClipGeometry* geometry,
                                         IBlackmagicRawClip** clip) = 0;
    virtual HRESULT SetCallback(IBlackmagicRawCallback* callback) = 0;
    virtual HRESULT FlushJobs() = 0;

protected:
    ~IBlackmagicRaw() = default;
};

class IBlackmagicRawPipelineDevice : public IUnknown {
public:
    virtual HRESULT GetInstructionSet(uint32_t* instructionSet) = 0;
    virtual HRESULT GetIndex(uint32_t* index) = 0;
    virtual HRESULT GetName(BrawStringRef* name) = 0;
    virtual HRESULT GetInterop(uint32_t* interop) = 0;
    virtual HRESULT GetPipeline(uint32_t* pipeline, void** context, void** commandQueue) = 0;
    virtual HRESULT GetPipelineName(BrawStringRef* name) = 0;

protected:
    ~IBlackmagicRawPipelineDevice() = default;
};

// Iterators start on their first entry; reading past the last one fails.
class IBlackmagicRawPipelineIterator : public IUnknown {
public:
    virtual HRESULT Next() = 0;
    virtual HRESULT GetPipeline(uint32_t* pipeline) = 0;

protected:
    ~IBlackmagicRawPipelineIterator() = default;
};

class IBlackmagicRawPipelineDeviceIterator : public IUnknown {
public:
    virtual HRESULT Next() = 0;
    virtual HRESULT CreateDevice(IBlackmagicRawPipelineDevice** device) = 0;

protected:
    ~IBlackmagicRawPipelineDeviceIterator() = default;
};

class IBlackmagicRawFactory : public IUnknown {
public:
    virtual HRESULT CreateCodec(IBlackmagicRaw** codec) = 0;
    virtual HRESULT CreatePipelineIterator(uint32_t interop, IBlackmagicRawPipelineIterator** iterator) = 0;
    virtual HRESULT CreatePipelineDeviceIterator(uint32_t pipeline, uint32_t interop,
                                                 IBlackmagicRawPipelineDeviceIterator** iterator) = 0;
    virtual HRESULT CreateClipGeometry(IBlackmagicRawClipGeometry** geometry) = 0;

protected:
    ~IBlackmagicRawFactory() = default;
};

// The module's entry point: a new factory holding one reference, or null.
extern "C" {
typedef IBlackmagicRawFactory* (*BrawCreateFactoryFunction)();
}
inline constexpr const char* kBrawCreateFactorySymbol = "DunmarrowBrawCreateFactory";
