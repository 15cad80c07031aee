/*
 * Prepares a request before it is given to the SDK: the decode resolution and output region, the
 * buffers and pixel conversion, and the processing attributes. setScaleAndDimensions has to run
 * before setup, because setup picks the conversion from the downscale flag and compares the region
 * with the output size. Where the output layout equals the SDK's, setup hands the caller's buffer
 * over as the processed buffer and so saves a copy. Failures while preparing the attributes go
 * through HandleError and end the request.
 */
#include "Manager/Request.h"

#include "Manager/AttributesSetter.h"
#include "Manager/Clip.h"
#include "Manager/brawLogSites.h"
#include "Manager/lockAndLogWait.h"
#include "Manager/zkBufferManager.h"
#include "Manager/zkComPtr.h"
#include "Utils/QvLogSite.h"

#include <cmath>

namespace {

// A scale other than zero wins over the fraction. A zero scale with a zero denominator stays 0,
// which the caller rejects.
float scaleValue(const QvRationalScale& scale) {
    if (scale.scale == 0.0f && scale.denominator != 0)
        return static_cast<float>(scale.numerator) / static_cast<float>(scale.denominator);
    return scale.scale;
}

qvUtf8String fixed6(double value) {
    return qvUtf8String::DoubleToString(value, 6);
}

} // namespace

// Looks for a decode resolution that is at least as large as the output, going through the clip's
// list from the back and taking the first whose two reduction factors do not exceed those asked
// for. Asked for 1280 x 720 from 3840 x 2160, the scale is 3; if the factors come up as 8, 4, 2,
// 1, then 2 is taken and a downscale of 3 / 2 = 1.5 remains.
QvResult qvBRAW_Request::setScaleAndDimensions(std::shared_ptr<qvBRAW_Clip> clip,
                                               const QvRationalScale& scaleX, const QvRationalScale& scaleY,
                                               const QvRect& rect, bool allowDownscale) {
    const QvLogSite log = requestLog("setScaleAndDimensions");
    m_width = static_cast<uint32_t>(rect.right - rect.left);
    m_height = static_cast<uint32_t>(rect.bottom - rect.top);
    m_rect = rect;
    const float sx = scaleValue(scaleX);
    const float sy = scaleValue(scaleY);
    // Size and region have already been stored at this point, so they keep the new values even
    // when the call fails.
    if (sx == 0.0f || sy == 0.0f)
        return log.error("setScaleAndDimensions - downscale num is 0 !");
    const QvResolution full{clip->m_width, clip->m_height};
    qvUtf8String scaleText = "OVER";
    bool chosen = false;
    for (auto entry = clip->m_resolutions.rbegin(); entry != clip->m_resolutions.rend() && !chosen; ++entry) {
        const auto& [resolution, scale] = *entry;
        const float fx = resolution.width != 0 ? static_cast<float>(full.width) / resolution.width : 0.0f;
        const float fy = resolution.height != 0 ? static_cast<float>(full.height) / resolution.height : 0.0f;
        if (!(sx >= fx && sy >= fy))
            continue;
        chosen = true;
        m_resolutionScale = scale;
        scaleText = fixed6(fx) + " / " + fixed6(fy);
        if (allowDownscale) {
            // Differences below 0.01 count as equal, so small rounding in the sizes does not start
            // a resampling pass.
            m_downscale = !(std::fabs(sx - fx) < 0.01f && std::fabs(sy - fy) < 0.01f);
            if (m_downscale) {
                m_downscaleX = sx / fx;
                m_downscaleY = sy / fy;
            }
        } else {
            m_downscale = false;
            // A region of an empty output cannot be carried over.
            if (!(resolution == QvResolution{m_width, m_height}) && m_width != 0 && m_height != 0) {
                const double rx = static_cast<double>(resolution.width) / m_width;
                const double ry = static_cast<double>(resolution.height) / m_height;
                // Without a downscale the output takes the decoded size, and the region is scaled
                // along with it. Going from 1280 to 1920 wide is a ratio of 1.5, so a right edge
                // of 1280 becomes 1920. The near edges round down and the far edges up, so the
                // region never loses a partly covered pixel.
                m_rect = {static_cast<int32_t>(std::floor(m_rect.left * rx)),
                          static_cast<int32_t>(std::floor(m_rect.top * ry)),
                          static_cast<int32_t>(std::ceil(m_rect.right * rx)),
                          static_cast<int32_t>(std::ceil(m_rect.bottom * ry))};
                m_width = resolution.width;
                m_height = resolution.height;
            }
        }
    }
    // Reached when the output is larger than the listed sizes allow: 7680 wide from a 3840 clip
    // asks for 0.5, below the factor 1 of full size. This is logged as an error, yet the call
    // still succeeds with full resolution.
    if (!chosen) {
        m_resolutionScale = kBrawFullResolution;
        log.log(QV_LOG_ERR, "Dimensions asked bigger than Full Size ! Look for OVER in log.");
    }
    log.log(QV_LOG_INFO, "Dimensions - In ", m_width, "x", m_height, " - Full ", full.toString(), " - Scale ",
            scaleText, " - Downscale ",
            m_downscale ? fixed6(m_downscaleX) + " x " + fixed6(m_downscaleY) : qvUtf8String("No"));
    return QvResult::success();
}

// The zero scale makes scaleValue use the fraction: a clip 3840 wide and an output of 1920 give 2.
// A width or height of 0 leaves a zero denominator and ends in the error for a zero scale.
QvResult qvBRAW_Request::setScaleAndDimensions(std::shared_ptr<qvBRAW_Clip> clip, uint32_t width,
                                               uint32_t height, bool allowDownscale) {
    const QvRationalScale scaleX{0.0f, static_cast<int32_t>(clip->m_width), width};
    const QvRationalScale scaleY{0.0f, static_cast<int32_t>(clip->m_height), height};
    const QvRect rect{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    return setScaleAndDimensions(std::move(clip), scaleX, scaleY, rect, allowDownscale);
}

// The buffer manager must not be null. The request owns it from the assignment on, even if the
// choice of conversion throws afterwards.
void qvBRAW_Request::setup(const QV_APP_ENUM& host, uint64_t frameIndex, uint64_t frameCount, uint64_t clipID,
                           void* outputBuffer, int32_t rowBytes, const QV_PIXEL_FORMAT& format,
                           zkBufferManager* bufferManager, bool isGPU, const qvUtf8String& filePath,
                           std::shared_ptr<qvBRAW_Clip> clip) {
    m_frameIndex = frameIndex;
    m_frameCount = frameCount;
    m_clipID = clipID;
    // A second setup with the same manager must not delete the object it is about to use.
    if (m_bufferManager != bufferManager)
        delete m_bufferManager;
    m_bufferManager = bufferManager;
    m_bufferManager->m_finalImageBuffer = outputBuffer;
    m_bufferManager->m_queueID = m_queueID;
    m_bufferManager->m_uniqueID = m_uniqueID;
    m_bufferManager->m_clipID = clipID;
    m_bufferManager->m_frameIndex = frameIndex;
    m_rowBytes = rowBytes;
    m_pixelFormat = format;
    m_isGPU = isGPU;
    // Reads m_frameCount, so the count has to be stored before this call.
    decideIfImageImportIsEnabled(host, frameIndex);
    if (clip != nullptr && m_keepFileInfos) {
        const uint64_t backslash = filePath.LastIndexOf("\\");
        m_fileName = backslash == qvUtf8String::npos ? filePath : filePath.Substr(backslash + 1);
        m_timecode = clip->getTimecodeForFrame(frameIndex);
    }
    decidePixelConversionAlgorithm();
    requestLog("setup").log(QV_LOG_INFO, logPrefix(), "Request Setup - Frame ", frameIndex, " / ", frameCount,
                            " - Format ", format.toString(),
                            " - GPU : ", static_cast<int>(m_bufferManager->m_isGPUPipeline),
                            " - Enable : ", static_cast<int>(m_isImageImportEnabled));
    const bool wholeOutput = m_rect.left == 0 && m_rect.top == 0 &&
                             m_rect.right == static_cast<int32_t>(m_width) &&
                             m_rect.bottom == static_cast<int32_t>(m_height);
    // For these algorithms the SDK format has the same channel order and depth as the output.
    const bool plainCopy = m_pxlConvAlgo == 1 || m_pxlConvAlgo == 7 || m_pxlConvAlgo == 19 ||
                           m_pxlConvAlgo == 21 || m_pxlConvAlgo == 23;
    // Writing directly also needs rows without padding, a region that covers the whole output and
    // a final image in CPU memory. A BGRA row of 1920 pixels at 8 bits must be exactly 7680 bytes;
    // a longer or negative stride goes through the normal conversion.
    if (!m_downscale && outputBuffer != nullptr && rowBytes >= 0 &&
        static_cast<uint64_t>(rowBytes) == uint64_t{m_width} * format.bytesPerPixel() &&
        !m_bufferManager->m_finalImageOnGPU && wholeOutput && plainCopy) {
        m_bufferManager->setAllocatedProcessedBuffer(&outputBuffer, static_cast<size_t>(rowBytes) * m_height);
    }
}

void qvBRAW_Request::setClipAndzkFrameAttributesFromPrefs(const zkAttributes* attributes,
                                                          std::shared_ptr<qvBRAW_Clip> clip,
                                                          bool cloneClipAttributes) {
    if (attributes != nullptr)
        m_attributes = *attributes;
    if (!cloneClipAttributes)
        return;
    zkRelease(m_clipProcessingAttributes);
    // This result stands when there is no clip or no SDK clip object, so both cases end in the
    // error branch below.
    HRESULT result = E_POINTER;
    if (clip != nullptr) {
        // The clip's mutex is held for the clone only. It is free again before HandleError runs
        // the completion callback.
        zkWaitLock<qvMutex> lock(clip->m_bmClipMutex, "zkClip->m_bmClipMutex",
                                 requestLog("setClipAndzkFrameAttributesFromPrefs"));
        if (clip->m_BM != nullptr)
            result = clip->m_BM->CloneClipProcessingAttributes(&m_clipProcessingAttributes);
    }
    if (result < 0 || m_clipProcessingAttributes == nullptr) {
        m_clipProcessingAttributes = nullptr;
        HandleError(ZK_REQUEST_PROCESSING_ATTRIBUTES, result, "Impossible to Clone Processing Attributes - ",
                    false);
        return;
    }
    QvResult filled;
    // The preferences go in before the LUT buffers are filled, since those are filled from the
    // same attributes object.
    if (m_attributes.useClipAndFrameAttributes) {
        filled = AttributesSetter::fillClipProcessingAttributesFromPrefs(m_clipProcessingAttributes,
                                                                         m_attributes.clipAttributes);
    }
    if (!filled.isError) {
        filled = m_bufferManager != nullptr
                     ? m_bufferManager->fillLut3DBuffersFromClipProcessing(m_clipProcessingAttributes)
                     : QvResult::error("Impossible to get Post3DLUT without buffer manager");
    }
    if (filled.isError) {
        zkRelease(m_clipProcessingAttributes);
        HandleError(ZK_REQUEST_PROCESSING_ATTRIBUTES, 0, filled.messageText(), false);
        return;
    }
    // Without the preferences the clone was needed only to fill the LUT buffers, so it is released
    // again.
    if (!m_attributes.useClipAndFrameAttributes)
        zkRelease(m_clipProcessingAttributes);
}

void qvBRAW_Request::decideIfImageImportIsEnabled(const QV_APP_ENUM& host, uint64_t frameIndex) {
    // The count is exclusive: with 100 frames, index 99 is imported and index 100 is not. For a
    // disabled request HeavyProcessing returns 0 without touching the buffers.
    m_isImageImportEnabled = frameIndex < m_frameCount && m_isImportAllowed;
}
