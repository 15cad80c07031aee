/*
 * Carries one frame request through the SDK's read, decode and process jobs, where the completion
 * of one job creates and submits the next, and hands trim events to the trim's own user data. The
 * request travels as the user data of the job, and its m_mutex stays held from the start of a
 * completion until the next job has been submitted, so a completion on another thread waits for
 * it. A stage that submits nothing ends the request by failing with a stage code, finishing or
 * cancelling. Exceptions are caught and logged at the entry points, so they do not unwind into the
 * SDK's threads.
 */
#include "Manager/Callback.h"

#include "Manager/AttributesSetter.h"
#include "Manager/Request.h"
#include "Manager/TrimJobUserData.h"
#include "Manager/lockAndLogWait.h"
#include "Manager/zkBufferManager.h"
#include "Manager/zkComPtr.h"
#include "Utils/QvLogSite.h"
#include "Utils/qvUtils.h"

#include <exception>
#include <locale>
#include <sstream>

namespace {

// The request's m_mutex for the time of one completion. Whoever ends the request releases the
// mutex through this object, so that a completion left by an exception never keeps it.
class RequestLock {
public:
    // Returns with the mutex held. From here exactly one party must release it: the destructor,
    // unlock(), or HandleError on the failure paths.
    RequestLock(qvBRAW_Request& request, const char* functionName)
        : m_request(request), m_functionName(functionName) {
        lockAndLogWait(request.m_mutex, "request->m_mutex", QvLogSite(__FILE__, functionName));
    }
    ~RequestLock() {
        // Only an early exit, such as an exception, still finds m_locked set. After a normal end
        // the request may already be gone, so it is not touched then.
        if (m_locked)
            m_request.m_mutex.unlock();
    }
    // A copy would release the same mutex a second time.
    RequestLock(const RequestLock&) = delete;
    RequestLock& operator=(const RequestLock&) = delete;

    void unlock() {
        // Cleared first, so the destructor does not unlock again.
        m_locked = false;
        m_request.m_mutex.unlock();
    }
    // HandleError released the mutex itself.
    void handedOver() { m_locked = false; }

    // Ends the request with a stage code; HandleError unlocks and runs the completion callback.
    void fail(int code, HRESULT result, const qvUtf8String& text) {
        // Cleared before the call because HandleError releases the mutex itself. The caller must
        // return right after fail() without using the request, whose completion callback has run
        // by then.
        m_locked = false;
        m_request.HandleError(code, result, text, true);
    }

    void finish() {
        // Set while the mutex is still held, so a thread that takes the mutex afterwards sees the
        // finished state. The callback runs only after the unlock and can therefore lock the
        // request itself.
        m_request.m_isFinished = true;
        unlock();
        runCompletion();
    }

    void cancel() {
        QvLogSite(__FILE__, m_functionName).log(QV_LOG_INFO, m_request.logPrefix(), "Cancelled Request !");
        // OnCancelled still runs under the mutex, with the request already marked finished; the
        // completion callback follows once the mutex is free.
        m_request.m_isFinished = true;
        m_request.OnCancelled();
        unlock();
        runCompletion();
    }

    // The time since the stopwatch was last restarted, which restarts it.
    void stopwatch(const char* label) {
        // With info logging off the span is neither read nor restarted.
        if (!g_logger.isLoggingActivated(QV_LOG_INFO))
            return;
        const int64_t elapsed = m_request.m_chrono.getLatestSpanMicro(true);
        QvLogSite(__FILE__, m_functionName)
            .log(QV_LOG_INFO, m_request.logPrefix(), label, " dt ", elapsed, " us");
    }

private:
    void runCompletion() {
        if (m_request.m_completionCallback)
            m_request.m_completionCallback(&m_request);
    }

    // Held by reference, so the request must live at least until the mutex is released.
    qvBRAW_Request& m_request;
    // The pointer is kept, not the text, so it must outlive this object; the callers pass string
    // literals.
    const char* m_functionName;
    // True while this object still owes the mutex an unlock.
    bool m_locked = true;
};

// Gets the request back from the job. A null job counts as E_POINTER, and a missing user data
// pointer is an error even when the query succeeded; both are logged and give nullptr, upon which
// the completions return without doing anything.
qvBRAW_Request* requestOf(IBlackmagicRawJob* job, const char* functionName) {
    void* userData = nullptr;
    const HRESULT result = job != nullptr ? job->GetUserData(&userData) : E_POINTER;
    if (result < 0 || userData == nullptr) {
        QvLogSite(__FILE__, functionName)
            .log(QV_LOG_ERR, "Impossible to get UserData - ", qvUtils::getHRESULTerrorMessage(result));
        return nullptr;
    }
    // Valid only for jobs whose user data was set from a qvBRAW_Request pointer, as submitJob
    // does. Trim jobs keep another type in the same slot and go through trimDataOf.
    return static_cast<qvBRAW_Request*>(userData);
}

// The counterpart of requestOf for trim jobs. It gives nullptr without logging, and the callers
// then skip the forwarding.
TrimJobUserData* trimDataOf(IBlackmagicRawJob* job) {
    void* userData = nullptr;
    if (job == nullptr || job->GetUserData(&userData) < 0)
        return nullptr;
    return static_cast<TrimJobUserData*>(userData);
}

// Runs a completion so that nothing is thrown back into the SDK.
template <typename Body>
void guarded(const char* functionName, Body body) {
    // Locks taken inside the body are released while the exception unwinds, before either handler
    // logs it.
    try {
        body();
    } catch (const std::exception& error) {
        QvLogSite(__FILE__, functionName)
            .log(QV_LOG_ERR, "Exception raised in ", functionName, " : ", error.what());
    } catch (...) {
        QvLogSite(__FILE__, functionName).log(QV_LOG_ERR, "Unknown Exception raised in ", functionName);
    }
}

// Hands a job the request as user data and submits it; the SDK keeps its own reference.
HRESULT submitJob(qvBRAW_Request& request, IBlackmagicRawJob* job, RequestLock& lock, int code,
                  const char* userDataFailure, const char* submitFailure) {
    zkComPtr<IBlackmagicRawJob> held;
    *held.out() = job;
    // The user data must be in place before Submit, because the completion finds its request
    // through nothing else.
    HRESULT result = job->SetUserData(&request);
    if (result < 0) {
        // After this the mutex is released and the request has ended, so the callers only test for
        // a negative result and return.
        lock.fail(code, result, userDataFailure);
        return result;
    }
    // Started just before Submit, so the time logged by the next completion covers the job's wait
    // in the queue as well as its run.
    request.m_chrono.start();
    // Set before Submit: the completion clears it, and setting it afterwards could overwrite that.
    request.m_jobPending = true;
    result = job->Submit();
    if (result < 0)
        lock.fail(code, result, submitFailure);
    return result;
}

} // namespace

// The public completions only add the exception guard; the work is in the private static method of
// the same name in lower case.
void qvBRAW_Manager_Callback::ReadComplete(IBlackmagicRawJob* job, HRESULT result,
                                           IBlackmagicRawFrame* frame) {
    guarded("ReadComplete", [&] { readComplete(job, result, frame); });
}

void qvBRAW_Manager_Callback::DecodeComplete(IBlackmagicRawJob* job, HRESULT result) {
    guarded("DecodeComplete", [&] { decodeComplete(job); });
}

void qvBRAW_Manager_Callback::ProcessComplete(IBlackmagicRawJob* job, HRESULT result,
                                              IBlackmagicRawProcessedImage* image) {
    guarded("ProcessComplete", [&] { processComplete(job, image); });
}

void qvBRAW_Manager_Callback::readComplete(IBlackmagicRawJob* job, HRESULT result,
                                           IBlackmagicRawFrame* frame) {
    qvBRAW_Request* request = requestOf(job, "ReadComplete");
    if (request == nullptr)
        return;
    // Without a frame there is nothing to decode. The mutex has not been taken yet, hence the
    // false here where RequestLock::fail passes true.
    if (frame == nullptr) {
        request->HandleError(ZK_REQUEST_READ_COMPLETE, result, "ReadComplete called with error code - ",
                             false);
        return;
    }
    RequestLock lock(*request, "ReadComplete");
    request->m_readDone = true;
    request->m_jobPending = false;
    lock.stopwatch("ReadComplete ");
    // A cancellation made while a job was running takes effect here, when that job completes and
    // before another one is submitted. The later stages make the same check.
    if (request->m_isCancelled) {
        lock.cancel();
        return;
    }
    const int readResult = request->ProcessReadFrame(frame);
    // ProcessReadFrame reports a failure through m_errorCode. By then HandleError has released the
    // mutex, so the lock must only forget it.
    if (request->m_errorCode != ZK_REQUEST_NO_ERROR) {
        lock.handedOver();
        return;
    }
    // A result of 1 means that the request needs no decoding and is complete after the read.
    if (readResult == 1) {
        lock.finish();
        return;
    }
    // Keeps the latest SDK result. Failures below that come as a QvResult have no HRESULT of their
    // own and are reported with this one.
    HRESULT last = S_OK;
    // Zero means that no format was requested, and the frame is then left as it is. The same holds
    // for the resolution scale.
    if (request->m_sdkResourceFormat != 0) {
        last = frame->SetResourceFormat(request->m_sdkResourceFormat);
        if (last < 0)
            return lock.fail(ZK_REQUEST_PREPARE_DECODE, last, "Failed SetResourceFormat on Frame ! ");
    }
    if (last == S_OK && request->m_resolutionScale != 0) {
        last = frame->SetResolutionScale(request->m_resolutionScale);
        if (last < 0)
            return lock.fail(ZK_REQUEST_PREPARE_DECODE, last, "Failed SetResolutionScale on Frame ! ");
    }
    zkBufferManager* buffers = request->m_bufferManager;
    if (buffers == nullptr)
        return lock.fail(ZK_REQUEST_PREPARE_DECODE, last,
                         "Error populateFrameStateBuffer : no buffer manager");
    // With the attributes switched on, the preferences are written to a clone of the frame's
    // attributes and passed on beside the clip's; otherwise both arguments are null.
    QvResult populated;
    if (request->m_attributes.useClipAndFrameAttributes) {
        zkComPtr<IBlackmagicRawFrameProcessingAttributes> clone;
        last = frame->CloneFrameProcessingAttributes(clone.out());
        if (last < 0 || !clone)
            return lock.fail(ZK_REQUEST_PREPARE_DECODE, last,
                             "Failed CloneFrameProcessingAttributes on Frame ! ");
        const QvResult applied = AttributesSetter::fillFrameProcessingAttributesFromPrefs(
            clone.get(), request->m_attributes.frameAttributes);
        if (applied.isError)
            return lock.fail(ZK_REQUEST_PROCESSING_ATTRIBUTES, last, applied.messageText());
        populated =
            buffers->populateFrameStateBuffer(frame, request->m_clipProcessingAttributes, clone.get());
    } else {
        populated = buffers->populateFrameStateBuffer(frame, nullptr, nullptr);
    }
    if (populated.isError)
        return lock.fail(ZK_REQUEST_PREPARE_DECODE, last,
                         "Error populateFrameStateBuffer : " + populated.messageText());
    // Stays null until createDecodeJob fills it. A job handed out together with an error is
    // released here, while a good one passes to submitJob, which gives up this reference.
    IBlackmagicRawJob* decodeJob = nullptr;
    const QvResult created = buffers->createDecodeJob(&decodeJob);
    if (created.isError) {
        zkRelease(decodeJob);
        return lock.fail(ZK_REQUEST_DECODE_JOB, last, "Error createDecodeJob : " + created.messageText());
    }
    if (submitJob(*request, decodeJob, lock, ZK_REQUEST_DECODE_JOB,
                  "Impossible to Set UserData on decodeJob !", "Impossible to submit DecodeJob ! ") < 0)
        return;
    // DecodeComplete may already be waiting for this mutex on another thread and can end the
    // request once it is free, so nothing may use the request after this line.
    lock.unlock();
}

void qvBRAW_Manager_Callback::decodeComplete(IBlackmagicRawJob* job) {
    QvLogSite(__FILE__, "DecodeComplete").log(QV_LOG_INFO, "Callback DecodeComplete called");
    qvBRAW_Request* request = requestOf(job, "DecodeComplete");
    if (request == nullptr)
        return;
    RequestLock lock(*request, "DecodeComplete");
    request->m_jobPending = false;
    lock.stopwatch("DecodeComplete");
    if (request->m_isCancelled) {
        lock.cancel();
        return;
    }
    zkBufferManager* buffers = request->m_bufferManager;
    // Chosen before the null check, so that a missing buffer manager has a stage code too; it is
    // reported as the CPU one.
    const int code = buffers != nullptr && buffers->m_isGPUPipeline ? ZK_REQUEST_PROCESS_JOB_GPU
                                                                    : ZK_REQUEST_PROCESS_JOB_CPU;
    if (buffers == nullptr)
        return lock.fail(code, S_OK, "Error CreateProcess Job : no buffer manager");
    IBlackmagicRawJob* processJob = nullptr;
    const QvResult created = buffers->createProcessJob(&processJob);
    if (created.isError) {
        zkRelease(processJob);
        return lock.fail(code, S_OK, "Error CreateProcess Job : " + created.messageText());
    }
    if (submitJob(*request, processJob, lock, code, "Impossible to Set UserData on processJob ! ",
                  "Impossible to Submit processJob ! ") < 0)
        return;
    // The last use of the request here, as in readComplete: ProcessComplete can take over from now
    // on.
    lock.unlock();
}

void qvBRAW_Manager_Callback::processComplete(IBlackmagicRawJob* job, IBlackmagicRawProcessedImage* image) {
    qvBRAW_Request* request = requestOf(job, "ProcessComplete");
    if (request == nullptr)
        return;
    RequestLock lock(*request, "ProcessComplete");
    lock.stopwatch("ProcessComplete ");
    if (request->m_isCancelled) {
        lock.cancel();
        return;
    }
    request->m_jobPending = false;
    request->m_processDone = true;
    // Cleared first, so that a failure before GetWidth and GetHeight leaves 0 by 0 and not the
    // size of an earlier image.
    request->m_processedWidth = 0;
    request->m_processedHeight = 0;
    request->m_processedImage = image;
    zkBufferManager* buffers = request->m_bufferManager;
    if (image == nullptr || buffers == nullptr)
        return lock.fail(ZK_REQUEST_PROCESSED_IMAGE, E_POINTER, "Impossible to GetResourceType ! ");
    HRESULT result = image->GetResourceType(&buffers->m_resourceType);
    if (result < 0)
        return lock.fail(ZK_REQUEST_PROCESSED_IMAGE, result, "Impossible to GetResourceType ! ");
    uint32_t format = 0;
    result = image->GetResourceFormat(&format);
    if (result < 0)
        return lock.fail(ZK_REQUEST_PROCESSED_IMAGE, result, "Failed GetResourceFormat - ");
    // The image must have the format that readComplete set on the frame, since the size below is
    // computed with that format's bytes per pixel.
    if (format != request->m_sdkResourceFormat)
        return lock.fail(ZK_REQUEST_PROCESSED_IMAGE, result,
                         "Final Format is not the same than requested one !");
    result = image->GetWidth(&request->m_processedWidth);
    if (result < 0)
        return lock.fail(ZK_REQUEST_PROCESSED_IMAGE, result, "Failed GetWidth - ");
    result = image->GetHeight(&request->m_processedHeight);
    if (result < 0)
        return lock.fail(ZK_REQUEST_PROCESSED_IMAGE, result, "Failed GetHeight - ");
    result = image->GetResourceSizeBytes(&buffers->m_processedBufferSize);
    if (result < 0)
        return lock.fail(ZK_REQUEST_PROCESSED_IMAGE, result, "Failed GetResourceSizeBytes - ");
    // The size of an image without row padding: 1920 by 1080 pixels of 4 bytes need 8,294,400
    // bytes.
    const uint32_t expected =
        request->m_processedWidth * request->m_processedHeight * request->m_sdkBytesPerPixel;
    if (g_logger.isLoggingActivated(QV_LOG_INFO) && buffers->m_processedBufferSize < expected) {
        QvLogSite(__FILE__, "ProcessComplete")
            .log(QV_LOG_ERR, "expectedFrameBufferSize ", expected, " and got ",
                 buffers->m_processedBufferSize);
    }
    // Runs under the mutex and before finish(), so the request is not marked finished until it has
    // returned.
    request->BeginProcessing();
    lock.finish();
}

void qvBRAW_Manager_Callback::TrimProgress(IBlackmagicRawJob* job, float progress) {
    guarded("TrimProgress", [&] {
        QvLogSite(__FILE__, "TrimProgress")
            .log(QV_LOG_INFO, "Callback TrimProgress called with progress ", [progress] {
                // The classic locale keeps the decimal point whatever the global locale is, so a
                // half is logged as 0.5.
                std::ostringstream text;
                text.imbue(std::locale::classic());
                text << progress;
                return text.str();
            });
        // The SDK's fraction becomes a percentage: 0.25 is reported as 25.
        if (TrimJobUserData* data = trimDataOf(job))
            data->reportProgress(progress * 100.0f);
    });
}

void qvBRAW_Manager_Callback::TrimComplete(IBlackmagicRawJob* job, HRESULT result) {
    guarded("TrimComplete", [&] {
        QvLogSite(__FILE__, "TrimComplete").log(QV_LOG_INFO, "Callback TrimComplete called");
        if (TrimJobUserData* data = trimDataOf(job))
            data->complete(result);
    });
    // Outside the guard, so the job's reference is given back even when forwarding the result
    // threw. Any use of the job has to come before this.
    if (job != nullptr)
        job->Release();
}
