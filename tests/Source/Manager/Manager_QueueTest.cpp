/*
 * Tests the manager's request queue from submission to removal. AddProcessFrameAsync appends a
 * request and starts its read job; once finished, even by a failure, the request stays queued
 * until FindInQueue or GetFrame hands it back and takes it out. ProcessFrameSync goes through
 * submission, flush and collection in one call, and FlushQueue removes finished requests and
 * cancels running ones. Some tests run real jobs on the in-process SDK, others push requests in a
 * chosen state straight into m_requestQueue, so that no job can change them.
 */
#include "Manager/Manager.h"

#include "Manager/zkBufferManager.h"
#include "support/TempDir.h"
#include "support/braw/BrawClipFile.h"
#include "support/braw/StandinSession.h"
#include "support/braw/TestRequest.h"

#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using RequestPtr = std::shared_ptr<dmtest::TestRequest>;

// The manager comes after the SDK session, folder and log, so it is destroyed before them.
class Manager_QueueTest : public testing::Test {
protected:
    dmtest::StandinSession sdk;
    dmtest::TempDir dir;
    dmtest::LogCapture log{QV_LOG_INFO};
    qvBRAW_Manager manager;
    uint64_t clipID = 0;

    // The ASSERT macros of googletest cannot be used in a constructor, which is why a failed
    // init() is reported with EXPECT here.
    Manager_QueueTest() { EXPECT_EQ(manager.init(dmtest::makeInProcessInstance(sdk, dir.path() + "/")), 0); }

    // Stores the new id in clipID, which makeRequest copies, so a test that reads frames has to
    // add its clip before making requests.
    void addClip(const dmtest::BrawClipFile& file = dmtest::BrawClipFile()) {
        ASSERT_EQ(manager.AddClipIfNew(file.write(dir.file("clip.braw")), clipID, nullptr), 0);
    }

    RequestPtr makeRequest(uint64_t frame = 0, uint64_t queue = qvBRAW_Request::kNoQueue) {
        auto request = std::make_shared<dmtest::TestRequest>();
        request->m_clipID = clipID;
        request->m_frameIndex = frame;
        request->m_queueID = queue;
        // The buffer manager is given the codec's resource manager and decoder flow, so the
        // manager must have been initialized before a request is made.
        request->m_bufferManager =
            new zkBufferManager(manager.m_resourceManager, manager.m_manualDecoderFlow1, nullptr,
                                brawBufferKind::kCpu, false, nullptr, nullptr);
        request->onRead = [](dmtest::TestRequest&, IBlackmagicRawFrame*) { return 1; };
        return request;
    }

    // A queued request in a given stage, without any SDK job.
    RequestPtr queued(uint64_t frame, uint64_t queue, bool finished, bool cancelled = false) {
        // The read, process and finished flags move together, so a request is either wholly done
        // or still at its read stage. Cancelled is set on its own, because a request can be both
        // finished and cancelled.
        RequestPtr request = makeRequest(frame, queue);
        request->m_readDone = finished;
        request->m_processDone = finished;
        request->m_isFinished = finished;
        request->m_isCancelled = cancelled;
        manager.m_requestQueue.push_back(request);
        return request;
    }

    // Raw pointers in queue order, so that ElementsAre compares which objects are queued and also
    // their sequence.
    std::vector<qvBRAW_Request*> queue() const {
        std::vector<qvBRAW_Request*> requests;
        for (const auto& request : manager.m_requestQueue)
            requests.push_back(request.get());
        return requests;
    }
};

// The request passes through the queue even when handled synchronously: the sizes 1,0 are those
// before and after its removal. The sz 0 in the statistics line is likewise the size after the
// request was taken out.
TEST_F(Manager_QueueTest, ASyncRequestIsReadAndCollectedFromTheQueue) {
    addClip();
    RequestPtr request = makeRequest();
    EXPECT_EQ(manager.ProcessFrameSync(request), 0);
    EXPECT_TRUE(request->m_isSync);
    EXPECT_TRUE(request->m_isFinished);
    EXPECT_EQ(request->reads, 1);
    EXPECT_EQ(manager.GetQueueSizeSafe(), 0u);
    const std::string prefix = request->logPrefix().Str();
    EXPECT_THAT(log.messages(), Contains(prefix + "Submitting Job"));
    EXPECT_THAT(log.messages(), Contains(prefix + "Removed Queue, sizes 1,0"));
    EXPECT_THAT(log.messages(),
                Contains(prefix + "RC 0, DPC 1, IPC 0, sz 0 Found: 1 foundButStillProcessing: 0"));
}

// The first two flags prepare the clip, the file can make an SDK call fail, and the rest is
// expected: the return value, the request's error code, and its message, which starts with that
// code in brackets.
struct SubmissionFailure {
    const char* label;
    bool registerClip;
    bool closeClip;
    dmtest::BrawClipFile file;
    int32_t result;
    int code;
    const char* message;
};

// A failed submission is reported twice, by the return value and by the request, which is queued
// as finished with one completion. Whoever waits for it can collect it like a successful one. The
// user data and submission rows return the SDK's own code, the others E_FAIL.
TEST_F(Manager_QueueTest, ASubmissionFailureQueuesTheRequestFinishedWithItsCode) {
    const SubmissionFailure cases[] = {
        {"clip not registered", false, false, dmtest::BrawClipFile(), E_FAIL, 5,
         "(5) Impossible to Get Clip ..!"},
        {"clip closed", true, true, dmtest::BrawClipFile(), E_FAIL, 5,
         "(5) AddProcessFrameAsync - CPU bmClip is nullptr"},
        {"corrupted frame", true, false, dmtest::BrawClipFile().fail("GetBitStreamSizeBytes", -2147483640),
         E_FAIL, 1, "(1) Frame seems to be corrupted - -2147483640"},
        {"user data", true, false, dmtest::BrawClipFile().fail("ReadJob.SetUserData", -2147483645),
         -2147483645, 5, "(5) Failed SetUserData on Read Job-2147483645"},
        {"submission", true, false, dmtest::BrawClipFile().fail("ReadJob.Submit", -2147483645), -2147483645,
         5, "(5) Failed to Submit Read Job"},
    };
    for (const SubmissionFailure& c : cases) {
        SCOPED_TRACE(c.label);
        qvBRAW_Manager fresh;
        ASSERT_EQ(fresh.init(dmtest::makeInProcessInstance(sdk, dir.path() + "/")), 0);
        // Set back to 0 because a previous row may have changed it. The row without a clip then
        // asks for id 0 from a manager that knows no clips.
        clipID = 0;
        if (c.registerClip) {
            ASSERT_EQ(fresh.AddClipIfNew(c.file.write(dir.file("clip.braw")), clipID, nullptr), 0);
        }
        if (c.closeClip)
            fresh.CloseClip(clipID);
        auto request = std::make_shared<dmtest::TestRequest>();
        request->m_clipID = clipID;
        request->m_bufferManager =
            new zkBufferManager(fresh.m_resourceManager, fresh.m_manualDecoderFlow1, nullptr,
                                brawBufferKind::kCpu, false, nullptr, nullptr);
        EXPECT_EQ(fresh.AddProcessFrameAsync(request, false), c.result);
        EXPECT_EQ(request->m_errorCode, c.code);
        EXPECT_EQ(request->m_errorMessage, c.message);
        EXPECT_TRUE(request->m_isFinished);
        EXPECT_EQ(request->completions, 1);
        EXPECT_EQ(fresh.GetQueueSizeSafe(), 1u);

        std::shared_ptr<qvBRAW_Request> found;
        bool stillProcessing = true;
        // The three flags ask to erase a finished match, to compare by content, and to mark the
        // log line as statistics. Here only erasing is on, which empties the queue.
        fresh.FindInQueue(request, found, stillProcessing, true, false, false);
        EXPECT_EQ(found, request);
        EXPECT_FALSE(stillProcessing);
        EXPECT_EQ(fresh.GetQueueSizeSafe(), 0u);
    }
    EXPECT_THAT(log.messages(),
                Contains(HasSubstr("] Impossible to create Read Job : Frame seems to be corrupted - "
                                   "-2147483640")));
}

// Covers requests for which nothing is read: a null one is refused with 1 and not queued, one that
// already carries an error is never begun, and one with image import off is begun but does no
// read.
TEST_F(Manager_QueueTest, RequestsWithoutReadJobAreQueuedAsTheyAre) {
    addClip();
    EXPECT_EQ(manager.AddProcessFrameAsync(nullptr, false), 1);

    RequestPtr failed = makeRequest();
    failed->m_errorCode = ZK_REQUEST_READ_JOB;
    // The synchronous call reports the earlier error with 1 and takes the request out again, so
    // the same object can be queued once more below, where the asynchronous call returns 0.
    EXPECT_EQ(manager.ProcessFrameSync(failed), 1);
    EXPECT_EQ(manager.GetQueueSizeSafe(), 0u);
    EXPECT_EQ(manager.AddProcessFrameAsync(failed, false), 0);
    EXPECT_FALSE(failed->m_jobPending);
    EXPECT_EQ(failed->begun, 0);

    RequestPtr noImport = makeRequest();
    noImport->m_isImageImportEnabled = false;
    EXPECT_EQ(manager.AddProcessFrameAsync(noImport, false), 0);
    EXPECT_EQ(noImport->begun, 1);
    EXPECT_EQ(noImport->reads, 0);
    EXPECT_THAT(queue(), ElementsAre(failed.get(), noImport.get()));
}

// If the jobs cannot be flushed, there is no telling whether the read is over. The request
// therefore stays in the queue, unlike after a normal synchronous call.
TEST_F(Manager_QueueTest, AFailedFlushLeavesTheRequestQueued) {
    addClip();
    sdk.recorder().injectFailure("FlushJobs", E_FAIL);
    RequestPtr request = makeRequest();
    EXPECT_EQ(manager.ProcessFrameSync(request), 1);
    EXPECT_EQ(manager.GetQueueSizeSafe(), 1u);
    EXPECT_THAT(log.messages(),
                Contains(request->logPrefix().Str() + "Impossible to Flush Jobs ! -2147483640"));
}

// The queue and frame looked for, and the index of the request that must be found among the three
// queued ones.
struct FindCase {
    const char* label;
    uint64_t lookedQueue;
    uint64_t lookedFrame;
    bool byContent;
    int expectedIndex; // -1: not found
};

// Content means clip, queue and frame. The any-queue value matches on either side: looking for
// frame 2 in any queue finds the request in queue 7, and looking for frame 3 in queue 9 finds the
// one queued for any queue.
TEST_F(Manager_QueueTest, FindMatchesTheSameObjectOrTheSameContentOfAnUncancelledRequest) {
    RequestPtr first = queued(1, 7, true, true);
    RequestPtr second = queued(2, 7, true);
    RequestPtr anyQueue = queued(3, qvBRAW_Request::kAnyQueue, true);
    const FindCase cases[] = {
        {"content of a cancelled request", 7, 1, true, -1},
        {"content", 7, 2, true, 1},
        {"content in another queue", 8, 2, true, -1},
        {"looked for in any queue", qvBRAW_Request::kAnyQueue, 2, true, 1},
        {"queued in any queue", 9, 3, true, 2},
        {"content not asked", 7, 2, false, -1},
    };
    const RequestPtr requests[] = {first, second, anyQueue};
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A new object for each row, so it can only be found by content and never by identity.
        RequestPtr looked = makeRequest(c.lookedFrame, c.lookedQueue);
        std::shared_ptr<qvBRAW_Request> found;
        bool stillProcessing = true;
        manager.FindInQueue(looked, found, stillProcessing, false, c.byContent, false);
        EXPECT_EQ(found.get(), c.expectedIndex < 0 ? nullptr : requests[c.expectedIndex].get());
        EXPECT_FALSE(stillProcessing);
    }
    std::shared_ptr<qvBRAW_Request> found;
    bool stillProcessing = false;
    // The cancelled request is found when the very same object is passed, although its content did
    // not match above. Erasing is off, so all three requests remain.
    manager.FindInQueue(first, found, stillProcessing, false, false, false);
    EXPECT_EQ(found, first);
    EXPECT_EQ(manager.GetQueueSizeSafe(), 3u);
}

// Erasing is asked for, but an unfinished request stays queued and is reported as still
// processing. Its read job would otherwise end on a request that the queue no longer holds.
TEST_F(Manager_QueueTest, ARequestStillProcessingIsFoundButNotErased) {
    RequestPtr reading = queued(0, 7, false);
    RequestPtr done = queued(1, 7, true);
    std::shared_ptr<qvBRAW_Request> found;
    bool stillProcessing = false;
    manager.FindInQueue(reading, found, stillProcessing, true, false, false);
    EXPECT_EQ(found, reading);
    EXPECT_TRUE(stillProcessing);
    EXPECT_EQ(manager.GetQueueSizeSafe(), 2u);
    EXPECT_THAT(log.messages(), Contains(reading->logPrefix().Str() +
                                         "RC 1, DPC 0, IPC 0, sz 2 Found: 1 foundButStillProcessing: 1"));

    RequestPtr absent = makeRequest(5, 7);
    // Emptied first, so that the pointer of the previous search cannot be taken for a result of
    // this one.
    found.reset();
    manager.FindInQueue(absent, found, stillProcessing, true, false, false);
    EXPECT_EQ(found, nullptr);
    EXPECT_THAT(log.messages(),
                Contains("[Q7C0#5] RC 1, DPC 0, IPC 0, sz 2 Found: 0 foundButStillProcessing: 0"));
    // The last flag only adds the word QueueStats to the same line; the search and its counts do
    // not change.
    manager.FindInQueue(absent, found, stillProcessing, true, false, true);
    EXPECT_THAT(log.messages(),
                Contains("[Q7C0#5] QueueStats RC 1, DPC 0, IPC 0, sz 2 Found: 0 foundButStillProcessing: 0"));
    // The finished request is handed over and leaves the queue, while the one still reading keeps
    // its place.
    EXPECT_EQ(manager.GetFrame(done, found, stillProcessing, false, true), 0);
    EXPECT_EQ(found, done);
    EXPECT_THAT(queue(), ElementsAre(reading.get()));
}

// Flushing queue 7 takes five requests down to three. The finished one of queue 7 goes, and so
// does the finished and cancelled one of queue 8, although another queue was named. The running
// one of queue 7 is merely cancelled, and the other two of queue 8 are left alone.
TEST_F(Manager_QueueTest, FlushRemovesFinishedRequestsFromTheBackAndCancelsTheOthers) {
    RequestPtr finished7 = queued(0, 7, true);
    RequestPtr running7 = queued(1, 7, false);
    RequestPtr finished8 = queued(2, 8, true);
    RequestPtr cancelled8 = queued(3, 8, true, true);
    RequestPtr running8 = queued(4, 8, false);
    EXPECT_EQ(manager.FlushQueue(7), 0);
    EXPECT_THAT(queue(), ElementsAre(running7.get(), finished8.get(), running8.get()));
    EXPECT_TRUE(running7->m_isCancelled);
    EXPECT_FALSE(running8->m_isCancelled);
    EXPECT_THAT(log.messages(),
                Contains(running7->logPrefix().Str() + "Request not finished after FlushJobs!"));
    EXPECT_THAT(log.messages(), Contains("Flushing Queue - size before/after :5/3"));

    // Once the cancelled request has finished, the next flush can remove it. Flushing any queue
    // also removes the finished one of queue 8 and cancels the last running request, which stays
    // until it is done.
    running7->m_isFinished = true;
    EXPECT_EQ(manager.FlushQueue(static_cast<uint32_t>(qvBRAW_Request::kAnyQueue)), 0);
    EXPECT_THAT(queue(), ElementsAre(running8.get()));
    EXPECT_TRUE(running8->m_isCancelled);
}

// The local pointers keep the requests alive after their removal, so passing b a second time is
// valid.
TEST_F(Manager_QueueTest, RemovingKeepsTheOrderOfTheOthers) {
    RequestPtr a = queued(0, 7, true);
    RequestPtr b = queued(1, 7, true);
    RequestPtr c = queued(2, 7, true);
    EXPECT_EQ(manager.removeFromQueue(b.get()), 0);
    EXPECT_THAT(queue(), ElementsAre(a.get(), c.get()));
    // A request that is not queued, or null, still gives 0; the log line is the only sign that
    // nothing was removed.
    EXPECT_EQ(manager.removeFromQueue(b.get()), 0);
    EXPECT_EQ(manager.removeFromQueue(nullptr), 0);
    EXPECT_THAT(log.messages(),
                Contains("Request not found in Queue ... So has not been Removed From Queue ?"));
}

// Kept outside the fixture, whose constructor initializes its manager. Without a codec there are
// no jobs to flush, and the call returns 1.
TEST(Manager_QueueIdleTest, AManagerWithoutCodecDoesNotFlush) {
    qvBRAW_Manager manager;
    EXPECT_EQ(manager.FlushQueue(7), 1);
}

} // namespace
