/*
 * Covers the request that reads frame 0 of a clip to fill in its source settings and its frame
 * metadata. Setup ties the request to the clip and a buffer manager, then ProcessReadFrame takes
 * what the fill flags ask for out of the frame. A result of 1 means the request is complete with
 * the mutex still held, and 2 means it failed and the mutex has been released.
 */
#include "Manager/Request_FirstFrameInfos.h"

#include "Manager/zkBufferManager.h"
#include "StandinJobs.h"
#include "support/TempDir.h"
#include "support/braw/BrawClipFile.h"
#include "support/braw/StandinSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using Pair = std::pair<qvUtf8String, qvUtf8String>;

class Request_FirstFrameInfosTest : public testing::Test {
protected:
    dmtest::StandinSession sdk;
    dmtest::TempDir dir;
    // Opened under id 4, the value that Setup has to copy into m_clipID.
    std::shared_ptr<qvBRAW_Clip> clip = sdk.openClip(dmtest::BrawClipFile(), dir.file("clip.braw"), 4);

    // Returns a bare pointer that a successful Setup stores in the request; after a refused Setup
    // it still belongs to the caller.
    zkBufferManager* buffers() {
        return new zkBufferManager(sdk.resources, sdk.flow, nullptr, brawBufferKind::kCpu, false, nullptr,
                                   nullptr);
    }

    // ProcessReadFrame on frame 0 of the clip file, with the request's mutex held as the callback does.
    int readFrame(qvBRAW_Request_FirstFrameInfos& request, const dmtest::BrawClipFile& file) {
        auto* frame =
            new braw_standin::Frame(braw_standin::ClipSpec::load(file.write(dir.file("frame.braw"))), 0);
        request.m_mutex.lock("");
        const int result = request.ProcessReadFrame(frame);
        // On a failure the request has already unlocked the mutex, so unlocking here as well would
        // release a mutex that is not held.
        if (result == 1)
            request.m_mutex.unlock();
        // Gives up the reference obtained from new; the request is done with the frame by now.
        frame->Release();
        return result;
    }
};

TEST_F(Request_FirstFrameInfosTest, SetupAimsAtFrameZeroOfTheClipInNoQueue) {
    qvBRAW_Request_FirstFrameInfos request;
    request.m_frameIndex = 9;
    request.m_queueID = 3;
    zkBufferManager* manager = buffers();
    ASSERT_FALSE(request.Setup(clip, manager).isError);
    EXPECT_EQ(request.m_frameIndex, 0u);
    EXPECT_EQ(request.m_queueID, 0xFFFFFFFFu);
    EXPECT_EQ(request.m_clipID, 4u);
    EXPECT_EQ(request.m_bufferManager, manager);
    EXPECT_EQ(request.m_sourceSettingsInitData, nullptr);

    qvBRAW_Request_FirstFrameInfos wanting;
    wanting.m_fillSourceSettings = true;
    wanting.m_frameIndex = 9;
    // Held in a unique_ptr because this Setup fails for lack of settings data on the clip and does
    // not take the manager. The frame index is reset to 0 all the same, so that step precedes the
    // check.
    std::unique_ptr<zkBufferManager> refused(buffers());
    EXPECT_EQ(wanting.Setup(clip, refused.get()).messageText(),
              "Impossible to Setup First Frame Infos - m_sourceSettingsInitData has not been initialized "
              "(nullptr)");
    EXPECT_EQ(wanting.m_bufferManager, nullptr);
    EXPECT_EQ(wanting.m_frameIndex, 0u);
}

TEST_F(Request_FirstFrameInfosTest, WithoutFillFlagsTheReadAloneCompletesTheRequest) {
    qvBRAW_Request_FirstFrameInfos request;
    request.m_mutex.lock("");
    // With neither fill flag set the frame is not looked at, so even a null one completes the
    // request with 1.
    EXPECT_EQ(request.ProcessReadFrame(nullptr), 1);
    request.m_mutex.unlock();
    EXPECT_FALSE(request.m_frameMetadataFilled);
}

TEST_F(Request_FirstFrameInfosTest, TheFrameGivesItsSettingsAndMetadata) {
    qvBRAW_Request_FirstFrameInfos request;
    // Has to be in place before Setup, which refuses a request for source settings otherwise. The
    // values read from the frame are visible through the clip afterwards.
    clip->m_sourceSettingsInitData = std::make_shared<zkSettingsInitData>();
    request.m_fillSourceSettings = true;
    request.m_fillFrameMetadata = true;
    ASSERT_FALSE(request.Setup(clip, buffers()).isError);
    EXPECT_EQ(readFrame(request, dmtest::BrawClipFile()), 1);
    EXPECT_EQ(clip->m_sourceSettingsInitData->frameAttributes.colorTemp, 5600u);
    EXPECT_TRUE(request.m_frameMetadataFilled);
    EXPECT_THAT(request.m_frameMetadata, ElementsAre(Pair{"iso", "800"}, Pair{"shutter_value", "180°"}));
}

TEST_F(Request_FirstFrameInfosTest, AFrameThatCannotBeReadFailsTheRequestWithCodeTwo) {
    qvBRAW_Request_FirstFrameInfos settingsRequest;
    clip->m_sourceSettingsInitData = std::make_shared<zkSettingsInitData>();
    settingsRequest.m_fillSourceSettings = true;
    ASSERT_FALSE(settingsRequest.Setup(clip, buffers()).isError);
    EXPECT_EQ(
        readFrame(settingsRequest, dmtest::BrawClipFile().set("/frameAttributes/expo/readOnly", "true")), 2);
    // The leading (2) is the error stage, the same number that ProcessReadFrame returns.
    EXPECT_EQ(settingsRequest.m_errorMessage,
              "(2) getFrameInfosFromBM Exposure is Read Only for this clip - We "
              "didn't know it could happen and that would need to be handled !");
    // Shows that the failure path gave up the lock taken in readFrame.
    EXPECT_TRUE(settingsRequest.m_mutex.try_lock());
    settingsRequest.m_mutex.unlock();

    qvBRAW_Request_FirstFrameInfos metadataRequest;
    // Setup is skipped here: reading metadata gets as far as the injected iterator failure without
    // a clip or a buffer manager.
    metadataRequest.m_fillFrameMetadata = true;
    EXPECT_EQ(readFrame(metadataRequest, dmtest::BrawClipFile().fail("Frame.GetMetadataIterator", E_FAIL)),
              2);
    EXPECT_EQ(metadataRequest.m_errorMessage, "(2) Impossible to get Metadata Iterator ! ");
    EXPECT_TRUE(metadataRequest.m_isFinished);
}

} // namespace
