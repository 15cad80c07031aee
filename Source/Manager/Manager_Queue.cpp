/*
 * Carries requests from submission to pick-up. AddProcessFrameAsync starts a read job with the
 * request as its user data and puts the request in m_requestQueue; FindInQueue later locates it
 * and takes it out once it is no longer processing. ProcessFrameSync and GetFrame combine these
 * steps with FlushJobs, which waits for the submitted jobs. Failed requests are queued too, so
 * their error reaches the caller by the same path. Where both locks are needed, the queue mutex is
 * taken before a request's mutex, and new code must keep that order to avoid a deadlock.
 */
#include "Manager/Manager.h"

#include "Manager/brawLogSites.h"
#include "Manager/lockAndLogWait.h"
#include "Manager/zkBufferManager.h"
#include "Utils/QvLogSite.h"
#include "Utils/qvUtils.h"

#include <algorithm>

namespace {

const char* const kQueueMutexLabel = "QueueMutex";
const char* const kRequestMutexLabel = "request->m_mutex";

// A request's prefix without its unique id.
qvUtf8String shortPrefix(const qvBRAW_Request& request) {
    // Queue 2, clip 5, frame 10 gives "[Q2C5#10] ", with the trailing space included.
    return "[Q" + std::to_string(static_cast<int64_t>(request.m_queueID)) + "C" +
           std::to_string(request.m_clipID) + "#" + std::to_string(request.m_frameIndex) + "] ";
}

} // namespace

// Shared exit for submissions that fail. The request is still queued so that a lookup can return
// it with its error. An empty text skips HandleError, leaving the request's error state as it was.
// A non-null job is released here, so the caller must not touch it afterwards.
void qvBRAW_Manager::queueFailedRequest(const std::shared_ptr<qvBRAW_Request>& request,
                                        const qvUtf8String& text, int code, int sdkResult,
                                        IBlackmagicRawJob* job) {
    if (!text.Empty())
        request->HandleError(code, sdkResult, text, false);
    {
        zkWaitLock<qvMutex> lock(m_queueMutex, kQueueMutexLabel, managerLog("operator()"));
        m_requestQueue.push_back(request);
    }
    if (job != nullptr)
        job->Release();
}

// A null request is refused with 1 and not queued; any other request ends up in the queue,
// whatever the return value. Negative results mean the read job could not be created or submitted.
int32_t qvBRAW_Manager::AddProcessFrameAsync(std::shared_ptr<qvBRAW_Request> request, bool sync) {
    if (request == nullptr)
        return 1;
    // Only a request that imports an image and has no error yet needs a read job.
    request->m_jobPending = request->m_isImageImportEnabled && request->m_errorCode == ZK_REQUEST_NO_ERROR;
    request->m_isSync = sync;
    if (request->m_jobPending) {
        std::shared_ptr<qvBRAW_Clip> clip = GetClip(request->m_clipID);
        if (clip == nullptr) {
            queueFailedRequest(request, "Impossible to Get Clip ..!", ZK_REQUEST_READ_JOB, 0, nullptr);
            return E_FAIL;
        }
        // The mutex stays locked after this call, so each way out must unlock it by hand. It
        // covers both the null check and the job creation, so code taking the same mutex cannot
        // change the clip between the two.
        lockAndLogWait(clip->m_bmClipMutex, "zkClip->m_bmClipMutex", managerLog("AddProcessFrameAsync"));
        if (clip->m_BM == nullptr) {
            const qvUtf8String text = qvUtf8String("AddProcessFrameAsync - ") +
                                      (request->m_isGPU ? "GPU" : "CPU") + " bmClip is nullptr";
            // Unlocked before the failure is queued, so the clip mutex is not held while waiting
            // for the queue mutex.
            clip->m_bmClipMutex.unlock();
            queueFailedRequest(request, text, ZK_REQUEST_READ_JOB, 0, nullptr);
            return E_FAIL;
        }
        IBlackmagicRawJob* job = nullptr;
        bool corrupted = false;
        const QvResult created = request->m_bufferManager != nullptr
                                     ? request->m_bufferManager->createReadJob(
                                           clip->m_BMClipEx, request->m_frameIndex, &job, corrupted)
                                     : QvResult::error("The request has no buffer manager");
        clip->m_bmClipMutex.unlock();
        // A missing job counts as a failure even if no error was reported. If there is an error
        // and a job as well, the job is passed on to be released.
        if (created.isError || job == nullptr) {
            managerLog("AddProcessFrameAsync")
                .log(QV_LOG_ERR, request->logPrefix(),
                     "Impossible to create Read Job : ", created.messageText());
            queueFailedRequest(request, created.messageText(),
                               corrupted ? ZK_REQUEST_CORRUPTED_FRAME : ZK_REQUEST_READ_JOB, 0, job);
            return E_FAIL;
        }
        // The job stores a bare pointer that does not keep the request alive; the shared pointers
        // held by this call and then by the queue do that.
        HRESULT result = job->SetUserData(request.get());
        if (result < 0) {
            queueFailedRequest(request, "Failed SetUserData on Read Job", ZK_REQUEST_READ_JOB, result, job);
            return result;
        }
        managerLog("AddProcessFrameAsync").log(QV_LOG_INFO, request->logPrefix(), "Submitting Job");
        // Started before Submit because the SDK may call back on another thread before Submit has
        // even returned.
        request->m_chrono.start();
        result = job->Submit();
        if (result < 0) {
            queueFailedRequest(request, "Failed to Submit Read Job", ZK_REQUEST_READ_JOB, 0, job);
            return result;
        }
        job->Release();
    } else if (!request->m_isImageImportEnabled) {
        // Without an image to import there is no read callback to wait for, so processing starts
        // directly from this call. A request that imports an image but already carries an error
        // skips both branches and is only queued.
        request->BeginProcessing();
    }
    zkWaitLock<qvMutex> lock(m_queueMutex, kQueueMutexLabel, managerLog("AddProcessFrameAsync"));
    m_requestQueue.push_back(request);
    return 0;
}

// Returns 0 when the request was found again after the flush, which does not mean it succeeded:
// the caller must still look at m_errorCode. The result of AddProcessFrameAsync can be ignored
// because a failed request is queued as well and is collected below.
int qvBRAW_Manager::ProcessFrameSync(std::shared_ptr<qvBRAW_Request> request) {
    if (request == nullptr || request->m_errorCode != ZK_REQUEST_NO_ERROR)
        return 1;
    AddProcessFrameAsync(request, true);
    const HRESULT flushed = m_codec != nullptr ? m_codec->FlushJobs() : E_POINTER;
    if (flushed != S_OK) {
        managerLog("ProcessFrameSync")
            .log(QV_LOG_ERR, request->logPrefix(), "Impossible to Flush Jobs ! ",
                 qvUtils::getHRESULTerrorMessage(flushed));
        return 1;
    }
    std::shared_ptr<qvBRAW_Request> found;
    bool stillProcessing = false;
    // Matches by identity, not by content, so an equal request queued earlier cannot be returned
    // in place of this one.
    FindInQueue(request, found, stillProcessing, true, false, false);
    if (found.get() != request.get())
        managerLog("ProcessFrameSync")
            .log(QV_LOG_ERR, "In Request is not the same than out_request ! Impossible in Sync Mode");
    if (stillProcessing)
        managerLog("ProcessFrameSync")
            .log(QV_LOG_ERR, request->logPrefix(), "The Request is still processing after Jobs Flushed ..");
    return found != nullptr ? 0 : 1;
}

// Scans from the oldest entry and stops at the first match. When nothing matches, found keeps its
// former value, so callers clear it beforehand. With statsOnly no request is matched or removed
// and only the counts are logged.
void qvBRAW_Manager::FindInQueue(std::shared_ptr<qvBRAW_Request> request,
                                 std::shared_ptr<qvBRAW_Request>& found, bool& stillProcessing, bool erase,
                                 bool byContent, bool statsOnly) {
    stillProcessing = false;
    zkWaitLock<qvMutex> lock(m_queueMutex, kQueueMutexLabel, managerLog("FindInQueue"));
    const QV_LOG_LVL statsLevel = statsOnly ? QV_LOG_ERR : QV_LOG_INFO;
    const bool countStages = g_logger.isLoggingActivated(statsLevel);
    int readCount = 0;
    int decodeProcessCount = 0;
    int imageProcessCount = 0;
    bool matched = false;
    size_t matchIndex = 0;
    // The stage counts cover only the entries visited: with a match at index 2 of 5, entries 0 to
    // 2 are counted, while the logged size covers the whole queue.
    for (size_t i = 0; i < m_requestQueue.size() && !matched; ++i) {
        const std::shared_ptr<qvBRAW_Request> queued = m_requestQueue[i];
        if (!statsOnly)
            lockAndLogWait(queued->m_mutex, kRequestMutexLabel, managerLog("FindInQueue"));
        if (countStages) {
            if (!queued->m_readDone)
                ++readCount;
            else if (!queued->m_processDone)
                ++decodeProcessCount;
            else if (!queued->m_isFinished)
                ++imageProcessCount;
        }
        if (statsOnly)
            continue;
        // A cancelled request can still be found by identity, but is never offered as an equal of
        // another one.
        if (queued.get() == request.get() || (byContent && !queued->m_isCancelled && (*request == *queued))) {
            // An error or a disabled image import ends the wait just as finishing does; otherwise
            // a failed request would stay in the queue as pending.
            stillProcessing = !queued->m_isFinished && queued->m_isImageImportEnabled &&
                              queued->m_errorCode == ZK_REQUEST_NO_ERROR;
            found = queued;
            matchIndex = i;
            matched = true;
        }
        queued->m_mutex.unlock();
    }
    // A request still in progress stays queued so a later call can find it. The index is still
    // valid because the queue mutex has been held since the scan.
    if (matched && erase && !stillProcessing) {
        const size_t sizeBefore = m_requestQueue.size();
        m_requestQueue.erase(m_requestQueue.begin() + static_cast<std::ptrdiff_t>(matchIndex));
        managerLog("FindInQueue")
            .log(QV_LOG_INFO, found->logPrefix(), "Removed Queue, sizes ", sizeBefore, ",",
                 m_requestQueue.size());
    }
    const qvUtf8String prefix =
        matched ? found->logPrefix() : shortPrefix(*request) + (statsOnly ? "QueueStats " : "");
    managerLog("FindInQueue")
        .log(statsLevel, prefix, "RC ", readCount, ", DPC ", decodeProcessCount, ", IPC ", imageProcessCount,
             ", sz ", m_requestQueue.size(), " Found: ", (matched ? 1 : 0),
             " foundButStillProcessing: ", (stillProcessing ? 1 : 0));
}

// A result of 0 also covers "not found" and, without the flush option, "still processing", so
// callers must read found and stillProcessing. Only a request unfinished after the flush gives 1.
int qvBRAW_Manager::GetFrame(std::shared_ptr<qvBRAW_Request> request, std::shared_ptr<qvBRAW_Request>& found,
                             bool& stillProcessing, bool byContent, bool flushIfStillProcessing) {
    found.reset();
    FindInQueue(request, found, stillProcessing, true, byContent, false);
    if (!flushIfStillProcessing || found == nullptr || !stillProcessing)
        return 0;
    const HRESULT flushed = m_codec != nullptr ? m_codec->FlushJobs() : E_POINTER;
    if (flushed != S_OK)
        managerLog("GetFrame")
            .log(QV_LOG_ERR, "Impossible to Flush Jobs ! ", qvUtils::getHRESULTerrorMessage(flushed));
    // Cleared again so the first lookup's result cannot pass for a match if the second finds none.
    found.reset();
    FindInQueue(request, found, stillProcessing, true, byContent, false);
    if (found != nullptr && stillProcessing) {
        managerLog("GetFrame").log(QV_LOG_ERR, "Usually, Request are finished after Flushing Jobs ..");
        return 1;
    }
    return 0;
}

// Compares addresses only and returns 0 on every path; a request that was not in the queue shows
// up only in the log.
int qvBRAW_Manager::removeFromQueue(qvBRAW_Request* request) {
    if (request == nullptr)
        return 0;
    zkWaitLock<qvMutex> lock(m_queueMutex, kQueueMutexLabel, managerLog("removeFromQueue"));
    const auto found = std::find_if(m_requestQueue.begin(), m_requestQueue.end(),
                                    [request](const auto& queued) { return queued.get() == request; });
    if (found == m_requestQueue.end()) {
        managerLog("removeFromQueue")
            .log(QV_LOG_ERR, "Request not found in Queue ... So has not been Removed From Queue ?");
        return 0;
    }
    m_requestQueue.erase(found);
    return 0;
}

int qvBRAW_Manager::FlushQueue(uint32_t queueID) {
    if (m_codec == nullptr)
        return 1;
    // Done before locking, so the queue mutex is not held while waiting for the jobs.
    m_codec->FlushJobs();
    zkWaitLock<qvMutex> lock(m_queueMutex, kQueueMutexLabel, managerLog("FlushQueue"));
    const size_t sizeBefore = m_requestQueue.size();
    // Walking backwards keeps the remaining indexes valid: with three entries, erasing index 1
    // moves the old entry 2 down to 1, but the next index visited is 0.
    for (size_t i = m_requestQueue.size(); i-- > 0;) {
        // The copy keeps the request alive while its mutex is held, even once it left the queue.
        const std::shared_ptr<qvBRAW_Request> queued = m_requestQueue[i];
        lockAndLogWait(queued->m_mutex, kRequestMutexLabel, managerLog("FlushQueue"));
        // Cancelled requests are swept up whichever queue they belong to. Selected ones that are
        // unfinished are cancelled but left in place, so a later flush can remove them once
        // finished.
        if (queueID == qvBRAW_Request::kAnyQueue || queued->m_queueID == queueID || queued->m_isCancelled) {
            if (queued->m_isFinished) {
                m_requestQueue.erase(m_requestQueue.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                managerLog("FlushQueue")
                    .log(QV_LOG_ERR, queued->logPrefix(), "Request not finished after FlushJobs!");
                queued->Cancel();
            }
        }
        queued->m_mutex.unlock();
    }
    managerLog("FlushQueue")
        .log(QV_LOG_INFO, "Flushing Queue - size before/after :", sizeBefore, "/", m_requestQueue.size());
    return 0;
}

// The size is a snapshot and may be outdated as soon as the lock is released.
uint64_t qvBRAW_Manager::GetQueueSizeSafe() {
    zkWaitLock<qvMutex> lock(m_queueMutex, kQueueMutexLabel, managerLog("GetQueueSizeSafe"));
    return m_requestQueue.size();
}
