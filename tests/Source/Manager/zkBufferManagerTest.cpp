#include "Manager/zkBufferManager.h"

#include "Manager/Clip.h"
#include "support/TempDir.h"
#include "support/braw/BrawClipFile.h"
#include "support/braw/StandinSession.h"

#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

class zkBufferManagerTest : public testing::Test {
protected:
    // Declared first because resources and flow are initialised from it; members are destroyed in
    // reverse order, so clip also goes before the session it came from.
    dmtest::StandinSession sdk;
    dmtest::TempDir dir;
    dmtest::LogCapture log{QV_LOG_INFO};
    IBlackmagicRawResourceManager* resources = sdk.resources;
    IBlackmagicRawManualDecoderFlow1* flow = sdk.flow;
    std::shared_ptr<qvBRAW_Clip> clip;

    std::unique_ptr<zkBufferManager> makeBuffers() {
        return std::make_unique<zkBufferManager>(resources, flow, nullptr, brawBufferKind::kCpu, false,
                                                 nullptr, nullptr);
    }

    // A second call writes the same path again, and the earlier clip is let go only once the new
    // one has been opened.
    void open(const dmtest::BrawClipFile& file) { clip = sdk.openClip(file, dir.file("clip.braw")); }

    // Only the buffer work of createReadJob matters here, so the job is released without being
    // submitted. It stays null when creation fails, hence the check before Release.
    QvResult readJob(zkBufferManager& buffers, uint64_t frame, bool& corrupted) {
        IBlackmagicRawJob* job = nullptr;
        const QvResult result = buffers.createReadJob(clip->m_BMClipEx, frame, &job, corrupted);
        if (job != nullptr)
            job->Release();
        return result;
    }
};

// Frame 0 creates 1000 bytes, frame 1 needs 800 and reuses them, and frame 2 needs 3000, so the
// old buffer is released before the larger one is created.
TEST_F(zkBufferManagerTest, TheBitStreamBufferOnlyGrows) {
    open(dmtest::BrawClipFile().set("/bitStreamSizes", "[1000, 800, 3000]"));
    auto buffers = makeBuffers();
    sdk.recorder().enableRecording(true);
    // Starts as true so that the check after frame 0 proves the call itself cleared it.
    bool corrupted = true;
    ASSERT_FALSE(readJob(*buffers, 0, corrupted).isError);
    EXPECT_FALSE(corrupted);
    ASSERT_FALSE(readJob(*buffers, 1, corrupted).isError);
    ASSERT_FALSE(readJob(*buffers, 2, corrupted).isError);
    EXPECT_EQ(buffers->m_bitStreamSize, 3000u);
    EXPECT_THAT(dmtest::StandinSession::recorded("ResourceManager"),
                ElementsAre("ResourceManager.CreateResource 1000", "ResourceManager.ReleaseResource",
                            "ResourceManager.CreateResource 3000"));
    const std::vector<std::string> messages = log.messages();
    EXPECT_THAT(messages, Contains("[Q0C0#0I0]  - bitStreamSizeBytes : 800"));
    // The previous size is still 1000 after the 800-byte frame: a smaller need doesn't lower the
    // recorded size.
    EXPECT_THAT(messages,
                Contains("[Q0C0#0I0]  - Allocating New Buffer for m_bitStream - Previous Size : 1000"));
}

TEST_F(zkBufferManagerTest, AnUnreadableFrameIsReportedCorrupted) {
    open(dmtest::BrawClipFile().fail("GetBitStreamSizeBytes", -2147483640));
    auto buffers = makeBuffers();
    bool corrupted = false;
    EXPECT_EQ(readJob(*buffers, 0, corrupted).messageText(), "Frame seems to be corrupted - -2147483640");
    EXPECT_TRUE(corrupted);
}

TEST_F(zkBufferManagerTest, AReplacementThatCannotBeCreatedLeavesNoBuffer) {
    open(dmtest::BrawClipFile().set("/bitStreamSizes", "[1000, 3000]"));
    auto buffers = makeBuffers();
    bool corrupted = false;
    ASSERT_FALSE(readJob(*buffers, 0, corrupted).isError);
    // Injected after frame 0 so that the 1000-byte buffer exists and the failure hits its
    // replacement.
    sdk.recorder().injectFailure("CreateResource", -2147483646);
    EXPECT_EQ(readJob(*buffers, 1, corrupted).messageText(),
              "Impossible to Create BitStream Resource - -2147483646");
    // Pointer and size must be reset together: a size left at 1000 beside a null pointer would let
    // a later frame of 800 bytes pass as fitting.
    EXPECT_EQ(buffers->m_bitStream, nullptr);
    EXPECT_EQ(buffers->m_bitStreamSize, 0u);
}

TEST_F(zkBufferManagerTest, TheDestructorReleasesOwnedBuffersOnly) {
    auto buffers = makeBuffers();
    // Any non-null address serves as the caller's buffer, since the test only compares it.
    void* output = resources;
    EXPECT_EQ(buffers->setAllocatedProcessedBuffer(&output, 4096), output);
    EXPECT_FALSE(buffers->m_processedBufferOwned);
    EXPECT_EQ(buffers->m_processedBufferSize, 4096u);
    // With the CPU set-up the conversion hands back the caller's own pointer, not a copy.
    void* converted = nullptr;
    EXPECT_FALSE(buffers->convertFinalProcessedBufferToCPU(&converted).isError);
    EXPECT_EQ(converted, output);
    sdk.recorder().enableRecording(true);
    buffers.reset();
    EXPECT_THAT(dmtest::StandinSession::recorded("ResourceManager.ReleaseResource"), IsEmpty());
    EXPECT_THAT(log.messages(), testing::Not(Contains(testing::HasSubstr("Releasing Processed Buffer"))));
}

TEST_F(zkBufferManagerTest, CpuBuffersAndLutsFailWithTheirTexts) {
    auto buffers = makeBuffers();
    void* buffer = nullptr;
    EXPECT_EQ(buffers->releaseCPUBuffer(&buffer).messageText(),
              "Failed Releasing CPU Buffer, cpuBuffer arg is nullptr");
    ASSERT_FALSE(buffers->allocateCPUBuffer(&buffer, 64).isError);
    EXPECT_FALSE(buffers->releaseCPUBuffer(&buffer).isError);
    EXPECT_EQ(buffers->fillLut3DBuffersFromClipProcessing(nullptr).messageText(),
              "Impossible to get Post3DLUT if clipAttrs is nullptr");

    // A clip without a 3D LUT is no error: the call succeeds and the CPU buffer stays null.
    open(dmtest::BrawClipFile());
    IBlackmagicRawClipProcessingAttributes* attributes = nullptr;
    clip->m_BM->CloneClipProcessingAttributes(&attributes);
    EXPECT_FALSE(buffers->fillLut3DBuffersFromClipProcessing(attributes).isError);
    EXPECT_EQ(buffers->m_post3DLUTBufferCPU, nullptr);
    // The clone belongs to the caller and must be released before the second clone overwrites the
    // pointer.
    attributes->Release();

    open(dmtest::BrawClipFile().set("/post3DLUT", "true"));
    clip->m_BM->CloneClipProcessingAttributes(&attributes);
    EXPECT_FALSE(buffers->fillLut3DBuffersFromClipProcessing(attributes).isError);
    EXPECT_NE(buffers->m_post3DLUTBufferCPU, nullptr);
    EXPECT_EQ(buffers->m_post3DLUTBufferGPU, nullptr);
    attributes->Release();
}

TEST_F(zkBufferManagerTest, TheCpuPipelineMakesNoGpuBuffers) {
    EXPECT_FALSE(makeBuffers()->m_isGPUPipeline);
    zkBufferManager gpu(resources, flow, nullptr, brawBufferKind::kMetal, true, nullptr, nullptr);
    EXPECT_TRUE(gpu.m_isGPUPipeline);
    EXPECT_TRUE(gpu.m_finalImageOnGPU);
    void* buffer = nullptr;
    EXPECT_EQ(gpu.convertFinalProcessedBufferToCPU(&buffer).messageText(), "Not Implemented");
    IBlackmagicRawJob* job = nullptr;
    // The processed size is asked for before a job is made, so its failure ends the call with the
    // code in the text.
    EXPECT_EQ(gpu.createProcessJob(&job).messageText(), "Failed GPU GetProcessedSizeBytes -2147483643");
}

} // namespace
