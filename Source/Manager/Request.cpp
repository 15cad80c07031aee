/*
 * Holds the parts of a request's life that its subclasses share: it gets an id when built, is
 * compared with other requests, ends through one failure path and frees what it owns. The failure
 * path stores the error in the request before the completion callback runs, so the callback can
 * read it there. The id, clip, frame and queue go into the log prefix, which ties messages to one
 * request.
 */
#include "Manager/Request.h"

#include "Manager/brawLogSites.h"
#include "Manager/zkBufferManager.h"
#include "Manager/zkComPtr.h"
#include "Utils/QvLogSite.h"
#include "Utils/qvUtils.h"

#include <string>

namespace {} // namespace

const std::map<ZK_REQUEST_ERROR_CODE, QvColor> qvBRAW_Request::s_errorCodeToColor = {
    {ZK_REQUEST_NO_ERROR, {0, 0, 255, 255}},
    {ZK_REQUEST_CORRUPTED_FRAME, {255, 0, 0, 255}},
    {ZK_REQUEST_FIRST_FRAME_INFOS, {255, 165, 0, 255}},
    {ZK_REQUEST_PROCESSING_ATTRIBUTES, {0, 255, 255, 255}},
    {ZK_REQUEST_UNUSED_4, {255, 0, 255, 255}},
    {ZK_REQUEST_READ_JOB, {255, 215, 0, 255}},
    {ZK_REQUEST_READ_COMPLETE, {128, 128, 0, 255}},
    {ZK_REQUEST_PREPARE_DECODE, {0, 0, 139, 255}},
    {ZK_REQUEST_DECODE_JOB, {0, 128, 128, 255}},
    {ZK_REQUEST_UNUSED_9, {210, 105, 30, 255}},
    {ZK_REQUEST_PROCESS_JOB_CPU, {106, 32, 240, 255}},
    {ZK_REQUEST_PROCESS_JOB_GPU, {255, 255, 0, 255}},
    {ZK_REQUEST_PROCESSED_IMAGE, {218, 112, 214, 255}},
};

qvBRAW_Request::qvBRAW_Request(bool importAllowed, qvParallelWorker* worker)
    : m_mutex(""), m_isImportAllowed(importAllowed), m_uniqueID(m_uniqueIDCounter.fetch_add(1)) {}

// The request owns its buffer manager and its clone of the clip processing attributes, so a
// manager handed to it must not be deleted elsewhere.
qvBRAW_Request::~qvBRAW_Request() {
    delete m_bufferManager;
    m_bufferManager = nullptr;
    zkRelease(m_clipProcessingAttributes);
}

qvUtf8String qvBRAW_Request::logPrefix() const {
    return "[Q" + std::to_string(static_cast<int64_t>(m_queueID)) + "C" + std::to_string(m_clipID) + "#" +
           std::to_string(m_frameIndex) + "I" + std::to_string(m_uniqueID) + "] ";
}

int qvBRAW_Request::HandleError(int code, int sdkResult, const qvUtf8String& text, bool unlock) {
    qvUtf8String message = "(" + std::to_string(code) + ") " + text;
    if (sdkResult != 0)
        message += qvUtils::getHRESULTerrorMessage(sdkResult);
    requestLog("HandleError").log(QV_LOG_ERR, logPrefix(), message);
    m_errorMessage = message;
    m_errorCode = code;
    m_isFinished = true;
    // OnCancelled still runs under m_mutex when the caller holds it. The unlock comes before the
    // callback, so a callback that locks the request does not block on it.
    OnCancelled();
    if (unlock)
        m_mutex.unlock();
    if (m_completionCallback)
        m_completionCallback(this);
    return 0;
}

bool qvBRAW_Request::operator==(qvBRAW_Request& other) const {
    return m_frameIndex == other.m_frameIndex && m_clipID == other.m_clipID &&
           queueID_match(m_queueID, other.m_queueID) && m_resolutionScale == other.m_resolutionScale &&
           m_pixelFormat == other.m_pixelFormat && m_isSync == other.m_isSync &&
           m_attributes == other.m_attributes;
}

// Not transitive: 3 matches 0xFFFFFFFE and that matches 5, yet 3 does not match 5.
bool queueID_match(uint64_t a, uint64_t b) {
    return a == b || a == qvBRAW_Request::kAnyQueue || b == qvBRAW_Request::kAnyQueue;
}
