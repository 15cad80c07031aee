/*
 * Opens a clip file through the SDK, reads its basic properties and keeps the SDK objects until
 * the clip is closed, reloaded or destroyed. openAndInit comes first and reads size, frame rate,
 * frame count and resolutions; reload only opens the file again and relies on those values.
 * Opening, reloading, probing and closing each take m_bmClipMutex for their whole length, while
 * the private helpers expect it to be held. The geometry outlives the SDK clip, so that a reload
 * opens the file with the same one.
 */
#include "Manager/Clip.h"

#include "FileSystem/qvFileSystem.h"
#include "Manager/brawLogSites.h"
#include "Manager/lockAndLogWait.h"
#include "Manager/zkComPtr.h"
#include "Manager/zkSdkString.h"
#include "Utils/QvLogSite.h"
#include "Utils/qvUtils.h"

#include <map>

namespace {

const char* const kMutexLabel = "m_bmClipMutex";

QvResult failure(const qvUtf8String& text) {
    return QvResult::error(text.Str());
}

// The desqueeze factor a clip's "anamorphic" metadata value stands for; 0 when it is not known.
uint32_t desqueezeFromAnamorphic(const qvUtf8String& value) {
    // The code needs four characters, so the point is dropped and short names are padded with
    // underscores: "1.8x" becomes 18x_. The text must match an entry as written; "2.0x" gives 0.
    static const std::map<qvUtf8String, uint32_t> factors = {
        {"2x", BrawFourCC("2x__")},   {"1.8x", BrawFourCC("18x_")}, {"1.66x", BrawFourCC("166x")},
        {"1.6x", BrawFourCC("16x_")}, {"1.5x", BrawFourCC("15x_")}, {"1.33x", BrawFourCC("133x")},
    };
    const auto found = factors.find(value);
    return found != factors.end() ? found->second : 0;
}

} // namespace

qvBRAW_Clip::qvBRAW_Clip(uint64_t id, const qvUtf8String& filePath)
    : m_id(id), m_filePath(filePath), m_bmClipMutex("") {
    // An empty path leaves the SDK's form of the path unset.
    if (!filePath.Empty())
        m_filePathBSTR.SetFromPathBytes(filePath.c_str());
}

qvBRAW_Clip::~qvBRAW_Clip() {
    // Close gives back the SDK clip and the source settings but not the geometry, which is
    // released below.
    if (m_isOpen)
        Close(false);
    m_filePathBSTR.release();
    zkRelease(m_BMGeometry);
}

// Both references belong to this object. The callers hold m_bmClipMutex, so no other method that
// locks it is in the middle of using them.
void qvBRAW_Clip::releaseSdkClip() {
    zkRelease(m_BMClipEx);
    zkRelease(m_BM);
}

// Writes a new reference into m_BM, so the callers must have released the previous clip. A null
// geometry selects the plain open call.
QvResult qvBRAW_Clip::openFile(IBlackmagicRaw* codec, IBlackmagicRawClipGeometry* geometry) {
    if (codec == nullptr)
        return failure("Impossible to open Clip with Library ! " +
                       qvUtils::getHRESULTerrorMessage(E_POINTER));
    // The SDK would wait on a FIFO for a writer; a folder or a device is no clip either.
    if (qvFileSystem::isExistingNonRegularFile(m_filePath))
        return failure("Impossible to open Clip with Library ! The path is no regular file");
    const zkSdkString path(m_filePathBSTR);
    const HRESULT result = geometry != nullptr ? codec->OpenClipWithGeometry(path.get(), geometry, &m_BM)
                                               : codec->OpenClip(path.get(), &m_BM);
    // A success code without a clip counts as a failure too, so after success m_BM is not null.
    if (result < 0 || m_BM == nullptr) {
        zkRelease(m_BM);
        return failure("Impossible to open Clip with Library ! " + qvUtils::getHRESULTerrorMessage(result));
    }
    return QvResult::success();
}

// Needs an open m_BM. The interface comes with its own reference, which releaseSdkClip gives back.
QvResult qvBRAW_Clip::queryClipEx() {
    const HRESULT result =
        m_BM->QueryInterface(IID_IBlackmagicRawClipEx, reinterpret_cast<void**>(&m_BMClipEx));
    if (result < 0 || m_BMClipEx == nullptr) {
        // A failed query hands out no reference, so the pointer is only cleared and not released.
        m_BMClipEx = nullptr;
        return failure("Failed to get Raw Clip Ex from BM - " + qvUtils::getHRESULTerrorMessage(result));
    }
    return QvResult::success();
}

QvResult qvBRAW_Clip::openAndInit(IBlackmagicRaw* codec, IBlackmagicRawClipGeometry* geometry) {
    zkWaitLock<qvMutex> lock(m_bmClipMutex, kMutexLabel, clipLog(__func__));
    // A second call on the same object must give back the earlier clip first, since openFile
    // overwrites the pointer.
    releaseSdkClip();
    QvResult result = openFile(codec, geometry);
    if (result.isError)
        return result;
    // From here the clip owns the caller's geometry reference; no further one is added. If
    // openFile failed, the method has already returned and the geometry is still the caller's.
    // Passing the geometry already held changes nothing, where releasing it first could destroy
    // it.
    if (m_BMGeometry != geometry) {
        zkRelease(m_BMGeometry);
        m_BMGeometry = geometry;
    }
    m_isOpen = true;
    clipLog(__func__).log(QV_LOG_INFO, "Initializing Clip : ", m_id);
    // If a property cannot be read, the SDK clip is given back at once; the geometry stays with
    // this object.
    result = readProperties();
    if (result.isError)
        releaseSdkClip();
    return result;
}

QvResult qvBRAW_Clip::readProperties() {
    // A repeated initialisation is only logged. The values are read again, and readResolutions
    // empties its list before filling it.
    if (!m_resolutions.empty()) {
        clipLog("openAndInit")
            .log(QV_LOG_ERR, "The clip is already initialized !! It should not be initialized twice !");
    }
    // A failed width or height does not stop the opening, because readResolutions can fill in both
    // from the full resolution. A failed frame rate or frame count does.
    bool sizeFailed = false;
    HRESULT result = m_BM->GetWidth(&m_width);
    if (result < 0) {
        sizeFailed = true;
        clipLog("openAndInit")
            .log(QV_LOG_ERR, "Impossible to get Width !", qvUtils::getHRESULTerrorMessage(result));
    }
    result = m_BM->GetHeight(&m_height);
    if (result < 0) {
        sizeFailed = true;
        clipLog("openAndInit")
            .log(QV_LOG_ERR, "Impossible to get Height !", qvUtils::getHRESULTerrorMessage(result));
    }
    result = m_BM->GetFrameRate(&m_frameRate);
    if (result < 0)
        return failure("Failed to get FrameRate from BM - " + qvUtils::getHRESULTerrorMessage(result));
    // Written as a negated comparison so that NaN is refused along with zero and negative rates.
    if (!(m_frameRate > 0.0f))
        return failure("FrameRate has a weird value : " + qvUtf8String::DoubleToString(m_frameRate, 6));
    result = m_BM->GetFrameCount(&m_frameCount);
    if (result < 0)
        return failure("Failed to get FrameCount from BM - " + qvUtils::getHRESULTerrorMessage(result));
    const QvResult resolutions = readResolutions(sizeFailed);
    if (resolutions.isError)
        return resolutions;
    // Last, so the extended interface is only fetched for a clip whose properties were all
    // accepted.
    return queryClipEx();
}

// Fills m_resolutions with pairs of a size and the SDK's scale value for it. sizeFailed tells that
// width or height is still missing.
QvResult qvBRAW_Clip::readResolutions(bool sizeFailed) {
    zkComPtr<IBlackmagicRawClipResolutions> resolutions;
    HRESULT result = m_BM->QueryInterface(IID_IBlackmagicRawClipResolutions, resolutions.outVoid());
    if (result < 0 || !resolutions)
        return failure("Impossible to query Resolutions ! " + qvUtils::getHRESULTerrorMessage(result));
    uint32_t count = 0;
    result = resolutions->GetResolutionCount(&count);
    if (result < 0)
        return failure("Impossible to get ResolutionCount ! " + qvUtils::getHRESULTerrorMessage(result));
    clipLog("openAndInit").log(QV_LOG_INFO, "Resolutions found : ", count);
    m_resolutions.clear();
    for (uint32_t i = 0; i < count; ++i) {
        QvResolution resolution;
        result = resolutions->GetResolution(i, &resolution.width, &resolution.height);
        if (result < 0)
            return failure("Impossible to get Resolution from index " + std::to_string(i) + " - " +
                           qvUtils::getHRESULTerrorMessage(result));
        clipLog("openAndInit").log(QV_LOG_INFO, "    - ", resolution.toString());
        uint32_t scale = 0;
        // Size to scale and back must end at the same size, or a scale picked from the list would
        // decode to another one. If 3072 by 1728 gave a scale that leads back to 1536 by 864, the
        // opening would fail.
        result = resolutions->GetClosestScaleForResolution(resolution.width, resolution.height, &scale);
        if (result < 0)
            return failure("Impossible to get ClosestScale from Resolution ! " +
                           qvUtils::getHRESULTerrorMessage(result));
        QvResolution securityRes;
        result = resolutions->GetClosestResolutionForScale(scale, &securityRes.width, &securityRes.height);
        if (result < 0)
            return failure("Impossible to get Closest Resolution For Scale ! " +
                           qvUtils::getHRESULTerrorMessage(result));
        if (!(securityRes == resolution)) {
            return failure("Scale from Resolution does not return the same Resolution ! SecurityRes : " +
                           securityRes.toString());
        }
        // Both values are replaced, even if just one of the two queries had failed, so they come
        // from the same entry.
        if (scale == kBrawFullResolution && sizeFailed) {
            clipLog("openAndInit")
                .log(QV_LOG_WARN,
                     "Getting Width or Height failed, so we get them using Resolution with Scale Full !");
            m_width = resolution.width;
            m_height = resolution.height;
        }
        m_resolutions.emplace_back(resolution, scale);
    }
    return QvResult::success();
}

QvResult qvBRAW_Clip::reload(IBlackmagicRaw* codec) {
    zkWaitLock<qvMutex> lock(m_bmClipMutex, kMutexLabel, clipLog(__func__));
    zkRelease(m_BM);
    zkRelease(m_BMClipEx);
    // Source settings and metadata came from the clip just released, so they are dropped. Size,
    // frame rate, frame count and resolutions are kept and not read again.
    m_sourceSettingsInitData.reset();
    m_metadata.clear();
    QvResult result = openFile(codec, m_BMGeometry);
    if (!result.isError)
        result = queryClipEx();
    if (result.isError) {
        // A clip that could not be reopened is closed: nothing may reach for its SDK objects.
        releaseSdkClip();
        m_isOpen = false;
        return result;
    }
    m_isOpen = true;
    return result;
}

// Only gives the answer; the caller has to call reload. A clip without its SDK objects needs it in
// any case.
bool qvBRAW_Clip::doesNeedToBeReloaded() {
    zkWaitLock<qvMutex> lock(m_bmClipMutex, kMutexLabel, clipLog(__func__));
    if (m_BM != nullptr && m_BMClipEx != nullptr) {
        uint32_t size = 0;
        // A cheap probe on frame 0: the size is not used, only whether the SDK can still answer.
        // Any negative result asks for a reload.
        if (m_BMClipEx->GetBitStreamSizeBytes(0, &size) < 0) {
            clipLog(__func__).log(QV_LOG_WARN,
                                  "GetBitStreamSizeBytes call returned E_FAIL => Need to reload");
            return true;
        }
        clipLog(__func__).log(QV_LOG_INFO, "No need to reload Clip");
        return false;
    }
    if (m_isOpen)
        clipLog(__func__).log(QV_LOG_ERR, "Clip is opened but has BM var null ! Reloading Clip");
    else
        clipLog(__func__).log(QV_LOG_INFO, "Clip has been closed and need to be reloaded");
    return true;
}

int qvBRAW_Clip::Close(bool keepSourceSettings) {
    zkWaitLock<qvMutex> lock(m_bmClipMutex, kMutexLabel, clipLog(__func__));
    clipLog(__func__).log(QV_LOG_INFO, "[C", m_id, "]", "Closing Clip");
    if (m_BM != nullptr && m_isOpen)
        releaseSdkClip();
    // Kept settings let getCameraMetadataPrefs go on answering for a closed clip.
    if (!keepSourceSettings)
        m_sourceSettingsInitData.reset();
    m_isOpen = false;
    return 0;
}

// Takes no lock and tells getClipMetadata to take none, so the caller must hold the mutex or have
// the clip to itself. Missing or unknown metadata is no error: the clip then stays as it was.
QvResult qvBRAW_Clip::replaceClipByDesqueezedClipIfRectPixel(IBlackmagicRaw* codec) {
    const qvUtf8String anamorphic = getClipMetadata("anamorphic", false);
    if (anamorphic.Empty())
        return QvResult::success();
    clipLog(__func__).log(QV_LOG_INFO, "Found Anamorphic Metadata set to : ", anamorphic);
    const uint32_t desqueeze = desqueezeFromAnamorphic(anamorphic);
    if (desqueeze == 0) {
        clipLog(__func__).log(QV_LOG_ERR, "ERROR : Anarmorphic Metadata Unknown !");
        return QvResult::success();
    }
    if (m_BM == nullptr || m_BMGeometry == nullptr)
        return failure("Impossible to Clone Clip with Geometry - " +
                       qvUtils::getHRESULTerrorMessage(E_POINTER));
    // This changes the geometry object that reload passes to the SDK again, so the factor is also
    // there for a later reopening.
    m_BMGeometry->SetDesqueeze(desqueeze);
    IBlackmagicRawClip* clone = nullptr;
    const HRESULT result = m_BM->CloneWithGeometry(m_BMGeometry, &clone);
    if (result < 0 || clone == nullptr) {
        zkRelease(clone);
        return failure("Impossible to Clone Clip with Geometry - " + qvUtils::getHRESULTerrorMessage(result));
    }
    // The old clip is released only now that its replacement exists; a failed clone leaves m_BM in
    // place. m_BM takes over the clone's reference.
    m_BM->Release();
    m_BM = clone;
    clipLog(__func__).log(QV_LOG_INFO,
                          "BM Clip has been replaced with Clip with Good Geometry to be desqueezed from "
                          "Anamorphic Metadata");
    return QvResult::success();
}
