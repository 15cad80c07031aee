/*
 * Runs SDK jobs with the callback installed on the codec and checks what reaches the request or
 * trim record attached to them. A finished read leads to a decode job and then a process job, each
 * started from the SDK's thread, until the request ends in success, failure or cancellation. Trim
 * jobs take a shorter way: progress and the final result go straight into their record. The
 * helpers wait in FlushJobs, so a test can look at its local objects as soon as they return.
 */
#include "Manager/Callback.h"

#include "Manager/Clip.h"
#include "Manager/TrimJobUserData.h"
#include "Manager/zkBufferManager.h"
#include "StandinPattern.h"
#include "support/FileContent.h"
#include "support/TempDir.h"
#include "support/braw/BrawClipFile.h"
#include "support/braw/BrawManagerSession.h"
#include "support/braw/StandinSession.h"
#include "support/braw/TestRequest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

class CallbackTest : public testing::Test {
protected:
    dmtest::StandinSession sdk;
    dmtest::TempDir dir;
    dmtest::LogCapture log{QV_LOG_INFO};
    qvBRAW_Manager_Callback callback;

    // The codec is given the address of a member. The callback counts no references, so its
    // lifetime is the fixture's alone.
    CallbackTest() { sdk.codec->SetCallback(&callback); }

    std::shared_ptr<qvBRAW_Clip> open(const dmtest::BrawClipFile& file) {
        return sdk.openClip(file, dir.file("clip.braw"), 3);
    }

    // Submits a trim of the clip with the record as user data and waits for the SDK.
    void trim(qvBRAW_Clip& clip, TrimJobUserData& data, uint64_t first, uint64_t count) {
        BrawString output{dir.file("trimmed.braw")};
        IBlackmagicRawJob* job = nullptr;
        // A failed ASSERT leaves this helper but not the test that called it, so the checks after
        // the call still run.
        ASSERT_EQ(clip.m_BM->CreateJobTrim(&output, first, count, nullptr, nullptr, &job), S_OK);
        // The job carries a plain pointer to the caller's record, so the record must live until
        // FlushJobs has returned.
        job->SetUserData(&data);
        ASSERT_EQ(job->Submit(), S_OK);
        ASSERT_EQ(sdk.codec->FlushJobs(), S_OK);
    }

    // Submits the request's read job as the queue does and waits for the SDK.
    void run(dmtest::TestRequest& request, qvBRAW_Clip& clip) {
        // The request has to name its clip and own a buffer manager before the job is submitted,
        // because the callback works from the request alone.
        request.m_clipID = clip.m_id;
        request.m_bufferManager = new zkBufferManager(sdk.resources, sdk.flow, nullptr, brawBufferKind::kCpu,
                                                      false, nullptr, nullptr);
        IBlackmagicRawJob* job = nullptr;
        bool corrupted = false;
        ASSERT_FALSE(
            request.m_bufferManager->createReadJob(clip.m_BMClipEx, request.m_frameIndex, &job, corrupted)
                .isError);
        job->SetUserData(&request);
        ASSERT_EQ(job->Submit(), S_OK);
        // This side's reference is given up right after the submit, and the wait below does not
        // need the job.
        job->Release();
        // Returns when the decode and process jobs started from the read's completion are done
        // too, not just the read. The request is a local of the test and must not go away earlier.
        ASSERT_EQ(sdk.codec->FlushJobs(), S_OK);
    }

    // The end of a request must be signalled exactly once and from another thread than the test's.
    // The try_lock succeeds only when the callback has let go of the mutex, so a path that ends
    // while holding it fails here.
    static void expectEndedOnce(dmtest::TestRequest& request) {
        EXPECT_TRUE(request.m_isFinished);
        EXPECT_EQ(request.completions, 1);
        EXPECT_NE(request.completionThread, std::this_thread::get_id());
        EXPECT_TRUE(request.m_mutex.try_lock());
        request.m_mutex.unlock();
    }
};

TEST_F(CallbackTest, AFullRequestIsReadDecodedAndProcessedOnTheSdkThread) {
    auto clip = open(dmtest::BrawClipFile());
    dmtest::TestRequest request;
    request.m_resolutionScale = BrawFourCC("qrtr");
    request.m_sdkResourceFormat = brawImageFormat::kBgra8;
    run(request, *clip);
    expectEndedOnce(request);
    EXPECT_EQ(request.m_errorCode, 0);
    EXPECT_TRUE(request.m_readDone);
    EXPECT_TRUE(request.m_processDone);
    EXPECT_FALSE(request.m_jobPending);
    EXPECT_EQ(request.begun, 1);
    EXPECT_EQ(request.m_processedWidth, 480u);
    EXPECT_EQ(request.m_processedHeight, 270u);
    const zkBufferManager& buffers = *request.m_bufferManager;
    // Four bytes for each BGRA pixel make 480 * 270 * 4 = 518400 bytes.
    EXPECT_EQ(buffers.m_processedBufferSize, 480u * 270u * 4u);
    EXPECT_EQ(buffers.m_resourceType, brawBufferKind::kCpu);
    const uint8_t* pixels = static_cast<const uint8_t*>(buffers.m_processedBuffer);
    // The first pixel, one inside and the last one. For (7, 3) the offset is (3 * 480 + 7) * 4 =
    // 5788, and for (479, 269) with c = 3 it is 518399, the last byte of the buffer. A wrong row
    // length would show in the second and third.
    for (const auto& [x, y] : {std::pair<uint32_t, uint32_t>{0, 0}, {7, 3}, {479, 269}}) {
        for (uint32_t c = 0; c < 4; ++c)
            EXPECT_EQ(pixels[(y * 480 + x) * 4 + c], braw_standin::patternByte(x, y, c));
    }
    const std::vector<std::string> messages = log.messages();
    // The line ends with a measured time, so just its beginning can be compared.
    EXPECT_THAT(messages,
                Contains(testing::StartsWith("[Q4294967295C3#0I" + std::to_string(request.m_uniqueID) +
                                             "] ReadComplete  dt ")));
    EXPECT_THAT(messages, Contains("Callback DecodeComplete called"));
    EXPECT_THAT(messages, Contains(testing::MatchesRegex(R"(\[Q.*\] ProcessComplete  dt [0-9]+ us)")));
}

// A failure is planted in one of two ways: through the clip file, or by naming an SDK call in
// globalFailure, where an empty string means none. The code is expected both in m_errorCode and in
// brackets at the start of the message.
struct StageFailure {
    const char* label;
    dmtest::BrawClipFile file;
    const char* globalFailure;
    uint32_t format;
    int code;
    const char* message;
};

TEST_F(CallbackTest, EachStageFailureEndsTheRequestOnceWithItsCode) {
    // The rows follow the request's path, and the code tells the stage: 6 for the read, 7 for
    // preparing the frame, 8 for decoding, 10 for the process job and 12 for the finished image.
    // The last row plants no failure. It asks for format 0, which the delivered image does not
    // match.
    const StageFailure cases[] = {
        {"read", dmtest::BrawClipFile().fail("ReadFrame", -2147483640), "", brawImageFormat::kRgba8, 6,
         "(6) ReadComplete called with error code - -2147483640"},
        {"resource format", dmtest::BrawClipFile().fail("SetResourceFormat", -2147483640), "",
         brawImageFormat::kRgba8, 7, "(7) Failed SetResourceFormat on Frame ! -2147483640"},
        {"resolution scale", dmtest::BrawClipFile().fail("SetResolutionScale", -2147483645), "",
         brawImageFormat::kRgba8, 7, "(7) Failed SetResolutionScale on Frame ! -2147483645"},
        {"frame state", dmtest::BrawClipFile(), "PopulateFrameStateBuffer", brawImageFormat::kRgba8, 7,
         "(7) Error populateFrameStateBuffer : Failed Populating FrameState Buffer -2147483640"},
        {"decode job", dmtest::BrawClipFile(), "CreateJobDecode", brawImageFormat::kRgba8, 8,
         "(8) Error createDecodeJob : Failed Created Job Decode -2147483640"},
        {"decode submit", dmtest::BrawClipFile(), "DecodeJob.Submit", brawImageFormat::kRgba8, 8,
         "(8) Impossible to submit DecodeJob ! -2147483640"},
        {"process job", dmtest::BrawClipFile(), "CreateJobProcess", brawImageFormat::kRgba8, 10,
         "(10) Error CreateProcess Job : Failed Creating CPU Process Job-2147483640"},
        {"process user data", dmtest::BrawClipFile(), "ProcessJob.SetUserData", brawImageFormat::kRgba8, 10,
         "(10) Impossible to Set UserData on processJob ! -2147483640"},
        {"image format", dmtest::BrawClipFile(), "Image.GetResourceFormat", brawImageFormat::kRgba8, 12,
         "(12) Failed GetResourceFormat - -2147483640"},
        {"image width", dmtest::BrawClipFile(), "Image.GetWidth", brawImageFormat::kRgba8, 12,
         "(12) Failed GetWidth - -2147483640"},
        {"no format asked", dmtest::BrawClipFile(), "", 0, 12,
         "(12) Final Format is not the same than requested one !"},
    };
    for (const StageFailure& c : cases) {
        SCOPED_TRACE(c.label);
        // Removes the failure planted by the row before. Otherwise a failing
        // PopulateFrameStateBuffer would stop each later row at code 7.
        sdk.recorder().reset();
        if (*c.globalFailure != '\0')
            sdk.recorder().injectFailure(c.globalFailure, E_FAIL);
        auto clip = open(c.file);
        dmtest::TestRequest request;
        request.m_sdkResourceFormat = c.format;
        run(request, *clip);
        expectEndedOnce(request);
        EXPECT_EQ(request.m_errorCode, c.code);
        EXPECT_EQ(request.m_errorMessage, c.message);
        // A failure also passes through the request's cancellation, once, however far the request
        // had got.
        EXPECT_EQ(request.cancelled, 1);
    }
    EXPECT_THAT(log.messages(),
                Contains(HasSubstr("] (6) ReadComplete called with error code - -2147483640")));
}

TEST_F(CallbackTest, ARequestCancelledDuringItsReadEndsThere) {
    auto clip = open(dmtest::BrawClipFile());
    dmtest::TestRequest request;
    // The cancel comes before the submit, so the read job still runs and it is its completion that
    // notices. The read hook is not called, and the error code stays 0 because a cancel is not an
    // error.
    request.Cancel();
    run(request, *clip);
    expectEndedOnce(request);
    EXPECT_EQ(request.cancelled, 1);
    EXPECT_EQ(request.reads, 0);
    EXPECT_EQ(request.m_errorCode, 0);
    EXPECT_THAT(log.messages(), Contains(HasSubstr("] Cancelled Request !")));
}

TEST_F(CallbackTest, AReadHookDecidesWhetherTheRequestEndsAfterTheRead) {
    auto clip = open(dmtest::BrawClipFile());
    dmtest::TestRequest complete;
    // Returning 1 ends the request successfully after the read, so neither decoding nor processing
    // is started.
    complete.onRead = [](dmtest::TestRequest&, IBlackmagicRawFrame*) { return 1; };
    run(complete, *clip);
    expectEndedOnce(complete);
    EXPECT_FALSE(complete.m_processDone);
    EXPECT_EQ(complete.begun, 0);

    dmtest::TestRequest failing;
    failing.onRead = [](dmtest::TestRequest& request, IBlackmagicRawFrame*) {
        // The hook reports its own error before returning 2. The request must still end just once,
        // with the hook's message and its code 2 in front.
        request.HandleError(ZK_REQUEST_FIRST_FRAME_INFOS, 0, "getFrameInfosFromBM no frame", true);
        return 2;
    };
    run(failing, *clip);
    expectEndedOnce(failing);
    EXPECT_EQ(failing.m_errorMessage, "(2) getFrameInfosFromBM no frame");
}

TEST_F(CallbackTest, FrameAttributesInForceAreAppliedBeforeTheFrameState) {
    auto clip = open(dmtest::BrawClipFile());
    dmtest::TestRequest request;
    request.m_attributes.useClipAndFrameAttributes = true;
    // ISO and tint are changed and the other two keep their defaults, yet all four are sent, in
    // this fixed order.
    request.m_attributes.frameAttributes.iso = 1600;
    request.m_attributes.frameAttributes.tint = -20;
    sdk.recorder().enableRecording(true);
    run(request, *clip);
    EXPECT_EQ(request.m_errorCode, 0);
    EXPECT_THAT(dmtest::StandinSession::recorded("Set"),
                ElementsAre("SetFrameAttribute fiso U32 1600", "SetFrameAttribute wbkv U32 5500",
                            "SetFrameAttribute wbtn S16 -20", "SetFrameAttribute expo Float32 0"));
    EXPECT_THAT(dmtest::StandinSession::recorded("ManualDecoderFlow1.Populate"),
                ElementsAre("ManualDecoderFlow1.PopulateFrameStateBuffer clip:0 frame:1"));

    // The refused colour temperature is not read-only, so it ends the request with code 3 instead
    // of being passed over.
    auto refusing = open(dmtest::BrawClipFile().fail("SetFrameAttribute.wbkv", -2147483640));
    dmtest::TestRequest failing;
    failing.m_attributes.useClipAndFrameAttributes = true;
    run(failing, *refusing);
    expectEndedOnce(failing);
    EXPECT_EQ(failing.m_errorMessage, "(3) Setting Color Temp Attribute failed : -2147483640");
}

TEST_F(CallbackTest, AJobWithoutUserDataTouchesNoRequest) {
    auto clip = open(dmtest::BrawClipFile());
    dmtest::TestRequest request;
    // The request can be reached through the job's user data alone. Without it the callback can
    // just log, so the request is neither completed nor marked as read.
    sdk.recorder().injectFailure("ReadJob.GetUserData", E_FAIL);
    run(request, *clip);
    EXPECT_EQ(request.completions, 0);
    EXPECT_FALSE(request.m_readDone);
    EXPECT_THAT(log.messages(), Contains("Impossible to get UserData - -2147483640"));
}

TEST_F(CallbackTest, TrimProgressAndResultReachTheTrimRecordAndTheJobIsReleased) {
    auto clip = open(dmtest::BrawClipFile());
    std::mutex mutex;
    std::vector<float> progress;
    std::vector<std::thread::id> threads;
    TrimJobUserData data;
    data.progress = [&](float percent) {
        // Progress arrives on an SDK thread, so the vectors shared with the test are filled under
        // a lock.
        std::lock_guard<std::mutex> lock(mutex);
        progress.push_back(percent);
        threads.push_back(std::this_thread::get_id());
        return 1;
    };
    sdk.recorder().enableRecording(true);
    trim(*clip, data, 10, 20);
    // The SDK reports a fraction and the record receives a percentage: 0.25 in the log line below
    // is 25 here.
    EXPECT_THAT(progress, ElementsAre(25.0f, 50.0f, 75.0f, 100.0f));
    EXPECT_NE(threads.front(), std::this_thread::get_id());
    EXPECT_EQ(data.result, 0);
    // The trim helper does not release its job, so the release has to come from the handling of
    // its completion. Without it the job would leak.
    EXPECT_THAT(dmtest::StandinSession::recorded("TrimJob"),
                ElementsAre("TrimJob.Release", "TrimJob.Release"));
    const std::vector<std::string> messages = log.messages();
    EXPECT_THAT(messages, Contains("Callback TrimProgress called with progress 0.25"));
    EXPECT_THAT(messages, Contains("Callback TrimComplete called"));

    auto trimmed = std::make_shared<qvBRAW_Clip>(4, dir.file("trimmed.braw"));
    ASSERT_FALSE(trimmed->openAndInit(sdk.codec, nullptr).isError);
    // The arguments are a first frame and a count, not an end frame: 10 and 20 give a file of 20
    // frames whose frame 0 is the source's frame 10, as the timecode shows.
    EXPECT_EQ(trimmed->m_frameCount, 20u);
    EXPECT_EQ(trimmed->getTimecodeForFrame(0), "01:00:00:10");
}

TEST_F(CallbackTest, ATrimThatFailsOrCannotReadItsRecordKeepsTheRightResult) {
    // The clip file sets the result the trim job ends with, and that code must arrive unchanged in
    // the record.
    auto clip = open(dmtest::BrawClipFile().set("/trimResult", "-2147483640"));
    TrimJobUserData data;
    trim(*clip, data, 0, 5);
    EXPECT_EQ(data.result, -2147483640);

    auto unreadable = open(dmtest::BrawClipFile().fail("TrimJob.GetUserData", E_FAIL));
    int calls = 0;
    TrimJobUserData untouched;
    untouched.progress = [&](float) { return ++calls; };
    trim(*unreadable, untouched, 0, 5);
    // 1 is what the record holds before a completion writes to it. With the user data unreadable
    // neither the result nor the progress function may be touched.
    EXPECT_EQ(untouched.result, 1);
    EXPECT_EQ(calls, 0);
}

TEST_F(CallbackTest, TheCallbackCountsNoReferencesAndOffersNoInterface) {
    // Starts as a valid pointer, to show that the refused query leaves the caller's variable as it
    // was.
    void* out = &callback;
    EXPECT_EQ(callback.QueryInterface(IID_IBlackmagicRawClipEx, &out), static_cast<HRESULT>(0x80000001u));
    EXPECT_EQ(out, &callback);
    EXPECT_EQ(callback.AddRef(), 0u);
    // Both counts are 0 and the object is a plain member, so a Release from the SDK must not
    // delete it.
    EXPECT_EQ(callback.Release(), 0u);
}

// Uses the manager's own codec and callback instead of the fixture's, which covers the wiring
// between them as well as the callback itself.
TEST(CallbackModuleTest, ATrimThroughTheLoadedModuleWaitsInFlushJobsForProgressAndCompletion) {
    dmtest::BrawManagerSession session;
    ASSERT_EQ(session.initResult, 0);
    dmtest::TempDir dir;
    uint64_t id = 0;
    ASSERT_EQ(session.manager->AddClipIfNew(dmtest::BrawClipFile().write(dir.file("in.braw")), id, nullptr),
              0);
    std::shared_ptr<qvBRAW_Clip> clip = session.manager->GetClip(id);
    std::vector<float> progress;
    std::thread::id progressThread;
    TrimJobUserData data;
    data.progress = [&](float percent) {
        // No lock is taken here, so the vector may be read only after FlushJobs has returned.
        progress.push_back(percent);
        progressThread = std::this_thread::get_id();
        return 1;
    };
    BrawString output{dir.file("out.braw")};
    IBlackmagicRawJob* job = nullptr;
    ASSERT_EQ(clip->m_BM->CreateJobTrim(&output, 0, 50, nullptr, nullptr, &job), S_OK);
    job->SetUserData(&data);
    ASSERT_EQ(job->Submit(), S_OK);
    ASSERT_EQ(session.manager->m_codec->FlushJobs(), S_OK);
    EXPECT_THAT(progress, ElementsAre(25.0f, 50.0f, 75.0f, 100.0f));
    EXPECT_NE(progressThread, std::this_thread::get_id());
    EXPECT_EQ(data.result, 0);
    // The written clip is readable text, so the trimmed length can be checked without opening it
    // as a clip.
    EXPECT_THAT(dmtest::readFile(dir.file("out.braw")), HasSubstr("\"frameCount\": 50"));
}

} // namespace
