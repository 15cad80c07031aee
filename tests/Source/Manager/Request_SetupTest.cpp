#include "Manager/Request.h"

#include "Manager/Manager.h"
#include "Manager/zkBufferManager.h"
#include "StandinPattern.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/braw/BrawClipFile.h"
#include "support/braw/StandinSession.h"
#include "support/braw/TestRequest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

// The members are built in declaration order and destroyed in reverse. The clip's initializer uses
// both the session and the directory, so it has to stay below them.
class Request_SetupTest : public testing::Test {
protected:
    dmtest::StandinSession sdk;
    dmtest::TempDir dir;
    dmtest::LogCapture log{QV_LOG_INFO};
    std::shared_ptr<qvBRAW_Clip> clip = sdk.openClip(dmtest::BrawClipFile(), dir.file("clip.braw"), 2);

    // Each call makes a new manager bound to the session's resources and flow. The tests hand it
    // to a request and do not delete it themselves.
    zkBufferManager* buffers() {
        return new zkBufferManager(sdk.resources, sdk.flow, nullptr, brawBufferKind::kCpu, false, nullptr,
                                   nullptr);
    }
};

// The scale is either a float or, when the float is 0, the ratio of the two integers: {3.0f, 0, 1}
// means 3 and {0.0f, 4096, 1024} means 4.
struct ScaleCase {
    const char* label;
    QvRationalScale scale;
    bool allowDownscale;
    uint32_t resolutionScale;
    bool downscale;
    float factor;
};

// A scale of 3 on the 1920x1080 clip lies between half and quarter. Quarter would be too small, so
// half is decoded and 3 / 2 = 1.5 is left as the downscale factor. A scale of 2.005 is near enough
// to 2 to need no extra downscale. A scale of 0.5 asks for more than the clip has, so full
// resolution is used and the log says OVER.
TEST_F(Request_SetupTest, TheScaleChoosesTheSmallestResolutionThatIsLargeEnough) {
    const ScaleCase cases[] = {
        {"3.0 with downscale", {3.0f, 0, 1}, true, BrawFourCC("half"), true, 1.5f},
        {"within 0.01 of 2", {2.005f, 0, 1}, true, BrawFourCC("half"), false, 1.0f},
        {"4096 / 1024", {0.0f, 4096, 1024}, true, BrawFourCC("qrtr"), false, 1.0f},
        {"larger than the clip", {0.5f, 0, 1}, true, kBrawFullResolution, false, 1.0f},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A new request for each case keeps one case's downscale fields out of the next.
        dmtest::TestRequest request;
        ASSERT_FALSE(request.setScaleAndDimensions(clip, c.scale, c.scale, {0, 0, 640, 360}, c.allowDownscale)
                         .isError);
        EXPECT_EQ(request.m_resolutionScale, c.resolutionScale);
        EXPECT_EQ(request.m_downscale, c.downscale);
        EXPECT_EQ(request.m_downscaleX, c.factor);
    }
    // The log is read once after the loop, so it holds the lines of the four cases together and
    // each expected text is searched for among them.
    const std::vector<std::string> messages = log.messages();
    EXPECT_THAT(messages,
                Contains("Dimensions - In 640x360 - Full 1920x1080 - Scale 2.000000 / 2.000000 - Downscale "
                         "1.500000 x 1.500000"));
    EXPECT_THAT(messages, Contains("Dimensions asked bigger than Full Size ! Look for OVER in log."));
    EXPECT_THAT(messages, Contains("Dimensions - In 640x360 - Full 1920x1080 - Scale OVER - Downscale No"));
}

TEST_F(Request_SetupTest, AZeroScaleFailsAndWithoutDownscaleTheRegionIsCarriedOver) {
    dmtest::TestRequest request;
    // The float is 0 in both, so the ratio decides. 0 / 1 is a zero scale and 4 / 0 has no valid
    // value, and both give the same error.
    for (const QvRationalScale& zero : {QvRationalScale{0.0f, 0, 1}, QvRationalScale{0.0f, 4, 0}}) {
        EXPECT_EQ(request.setScaleAndDimensions(clip, zero, {1.0f, 0, 1}, {0, 0, 8, 8}, true).messageText(),
                  "setScaleAndDimensions - downscale num is 0 !");
    }
    EXPECT_EQ(request.m_resolutionScale, kBrawFullResolution);

    // 1920 / 640 is 3, so half resolution is chosen again. With downscale forbidden the remaining
    // 1.5 is not applied, and the request's size and rectangle become the decoded 960x540 instead
    // of the 640x360 asked for.
    ASSERT_FALSE(request.setScaleAndDimensions(clip, 640, 360, false).isError);
    EXPECT_EQ(request.m_resolutionScale, BrawFourCC("half"));
    EXPECT_FALSE(request.m_downscale);
    EXPECT_EQ(request.m_width, 960u);
    EXPECT_EQ(request.m_height, 540u);
    EXPECT_EQ(request.m_rect.right, 960);
    EXPECT_EQ(request.m_rect.bottom, 540);

    // With no reduced resolutions listed by the clip, the request falls back to full resolution
    // even though the scale is 3.
    clip->m_resolutions.clear();
    ASSERT_FALSE(request.setScaleAndDimensions(clip, 640, 360, true).isError);
    EXPECT_EQ(request.m_resolutionScale, kBrawFullResolution);
}

TEST_F(Request_SetupTest, SetupChoosesTheConversionAndWritesDirectlyWhenTheLayoutsAgree) {
    std::vector<uint8_t> output(480 * 270 * 4);
    dmtest::TestRequest direct;
    // 1920 / 480 is exactly 4, so no downscale stands between the decoded picture and the output.
    ASSERT_FALSE(direct.setScaleAndDimensions(clip, 480, 270, true).isError);
    zkBufferManager* manager = buffers();
    direct.setup(QV_APP_ENUM(QV_APP_DESKTOP), 5, 100, 2, output.data(), 480 * 4, QV_PIXEL_FORMAT::BGRA_8_LOW,
                 manager, false, "", nullptr);
    EXPECT_EQ(direct.m_pxlConvAlgo, 1u);
    EXPECT_EQ(direct.m_sdkResourceFormat, brawImageFormat::kBgra8);
    EXPECT_TRUE(direct.m_isImageImportEnabled);
    // The decoded format, the row size and the picture size match the output, so the caller's
    // memory serves as both the processed and the final buffer, and the manager must not count the
    // processed one as its own.
    EXPECT_EQ(manager->m_finalImageBuffer, output.data());
    EXPECT_FALSE(manager->m_processedBufferOwned);
    EXPECT_EQ(manager->m_processedBuffer, output.data());
    EXPECT_EQ(manager->m_processedBufferSize, output.size());
    EXPECT_THAT(log.messages(),
                Contains(HasSubstr("] Request Setup - Frame 5 / 100 - Format BGRA_8_LOW - GPU : 0 - "
                                   "Enable : 1")));

    dmtest::TestRequest flipped;
    flipped.setScaleAndDimensions(clip, 480, 270, true);
    // Negative row bytes describe a bottom-up picture. The decoder cannot write into that layout
    // directly, so the manager owns a separate processed buffer and image import is off.
    flipped.setup(QV_APP_ENUM(QV_APP_DESKTOP), 100, 100, 2, output.data(), -480 * 4,
                  QV_PIXEL_FORMAT::BGRA_8_LOW, buffers(), false, "", nullptr);
    EXPECT_TRUE(flipped.m_bufferManager->m_processedBufferOwned);
    EXPECT_FALSE(flipped.m_isImageImportEnabled);

    dmtest::TestRequest unsupported;
    // The unsupported format is reported by an exception, not by a result value. The row bytes are
    // stored before the throw, which the next check relies on.
    EXPECT_THROW(unsupported.setup(QV_APP_ENUM(QV_APP_DESKTOP), 0, 100, 2, output.data(), 480 * 3,
                                   QV_PIXEL_FORMAT::RGB_8_UP, buffers(), false, "", nullptr),
                 std::runtime_error);
    EXPECT_EQ(unsupported.m_rowBytes, 480 * 3);
}

TEST_F(Request_SetupTest, FileInfosAreKeptOnlyWhenAsked) {
    dmtest::TestRequest request;
    request.m_keepFileInfos = true;
    request.setup(QV_APP_ENUM(QV_APP_DESKTOP), 5, 100, 2, nullptr, 16, QV_PIXEL_FORMAT::BGRA_8_LOW, buffers(),
                  false, "C:\\clips\\a001.braw", clip);
    // The name is what follows the last backslash. A path with forward slashes, as in the second
    // call, is kept whole.
    EXPECT_EQ(request.m_fileName, "a001.braw");
    // The clip starts at 01:00:00:00, so frame 5 gives 01:00:00:05.
    EXPECT_EQ(request.m_timecode, "01:00:00:05");
    request.setup(QV_APP_ENUM(QV_APP_DESKTOP), 5, 100, 2, nullptr, 16, QV_PIXEL_FORMAT::BGRA_8_LOW, buffers(),
                  false, "/clips/a001.braw", clip);
    EXPECT_EQ(request.m_fileName, "/clips/a001.braw");
}

TEST_F(Request_SetupTest, ClipAttributesAreClonedFilledAndKeptOnlyWhenInForce) {
    // Recording has to be on before the calls under test, because the checks below count the SDK
    // calls they make.
    sdk.recorder().enableRecording(true);
    dmtest::TestRequest plain;
    plain.m_bufferManager = buffers();
    // Null attributes still cause a clone. It is released again without a single attribute being
    // set, and the request ends up holding none.
    plain.setClipAndzkFrameAttributesFromPrefs(nullptr, clip, true);
    EXPECT_EQ(plain.m_errorCode, 0);
    EXPECT_EQ(plain.m_clipProcessingAttributes, nullptr);
    EXPECT_THAT(dmtest::StandinSession::recorded("ClipProcessingAttributes"),
                ElementsAre("ClipProcessingAttributes.Release"));
    EXPECT_THAT(dmtest::StandinSession::recorded("Set"), testing::IsEmpty());

    dmtest::TestRequest inForce;
    inForce.m_bufferManager = buffers();
    zkAttributes attributes;
    attributes.useClipAndFrameAttributes = true;
    inForce.setClipAndzkFrameAttributesFromPrefs(&attributes, clip, true);
    EXPECT_EQ(inForce.m_errorCode, 0);
    EXPECT_NE(inForce.m_clipProcessingAttributes, nullptr);
    // The first request set nothing, so these six calls all come from this one.
    EXPECT_EQ(dmtest::StandinSession::recorded("SetClipAttribute").size(), 6u);
}

TEST_F(Request_SetupTest, ClipAttributeFailuresEndTheRequestWithCodeThree) {
    zkAttributes attributes;
    // The flag has to be on, otherwise the attributes would not be in force and the setting steps
    // that are meant to fail would not be reached.
    attributes.useClipAndFrameAttributes = true;
    const std::pair<dmtest::BrawClipFile, const char*> cases[] = {
        {dmtest::BrawClipFile().fail("CloneClipProcessingAttributes", -2147483640),
         "(3) Impossible to Clone Processing Attributes - -2147483640"},
        {dmtest::BrawClipFile().fail("SetClipAttribute.gamt", -2147483640),
         "(3) Setting Gamut Attribute failed : -2147483640"},
        {dmtest::BrawClipFile().fail("GetPost3DLUT", -2147483640),
         "(3) Failed Getting Post3DLUT -2147483640"},
    };
    for (const auto& [file, message] : cases) {
        SCOPED_TRACE(message);
        auto failing = sdk.openClip(file, dir.file("failing.braw"), 3);
        dmtest::TestRequest request;
        request.m_bufferManager = buffers();
        request.setClipAndzkFrameAttributesFromPrefs(&attributes, failing, true);
        EXPECT_EQ(request.m_errorMessage, message);
        // In the second and third cases the clone had already succeeded. A later failure must
        // still leave the request without attributes, and must complete it exactly once.
        EXPECT_EQ(request.m_clipProcessingAttributes, nullptr);
        EXPECT_EQ(request.completions, 1);
    }
}

TEST(Request_FullDecodeTest, AFullRequestIsReadDecodedProcessedAndConvertedThroughTheQueue) {
    dmtest::StandinSession sdk;
    dmtest::TempDir dir;
    qvBRAW_Manager manager;
    ASSERT_EQ(manager.init(dmtest::makeInProcessInstance(sdk, dir.path() + "/")), 0);
    uint64_t id = 0;
    ASSERT_EQ(manager.AddClipIfNew(dmtest::BrawClipFile().write(dir.file("clip.braw")), id, nullptr), 0);
    std::shared_ptr<qvBRAW_Clip> clip = manager.GetClip(id);
    std::vector<uint8_t> output(240 * 135 * 4);
    auto request = std::make_shared<dmtest::TestRequest>();
    request->convertWhenProcessed = true;
    ASSERT_FALSE(request->setScaleAndDimensions(clip, 240, 135, true).isError);
    request->setup(QV_APP_ENUM(QV_APP_DESKTOP), 3, clip->m_frameCount, id, output.data(), 240 * 4,
                   QV_PIXEL_FORMAT::ARGB_8_UP,
                   new zkBufferManager(manager.m_resourceManager, manager.m_manualDecoderFlow1, nullptr,
                                       brawBufferKind::kCpu, false, nullptr, nullptr),
                   false, clip->m_filePath, clip);
    request->setClipAndzkFrameAttributesFromPrefs(nullptr, clip, true);
    // The call returns once the frame is done, so the request's results and the output can be read
    // without further waiting.
    ASSERT_EQ(manager.ProcessFrameSync(request), 0);
    EXPECT_EQ(request->m_errorCode, 0) << request->m_errorMessage;
    EXPECT_EQ(request->converted, 0);
    // Completion runs on a thread other than the waiting one.
    EXPECT_NE(request->completionThread, std::this_thread::get_id());
    // 1920 / 240 is 8, the smallest of the reduced sizes used here.
    EXPECT_EQ(request->m_resolutionScale, BrawFourCC("eith"));
    for (const auto& [x, y] : {std::pair<uint32_t, uint32_t>{0, 0}, {17, 9}, {239, 134}}) {
        // For the point 17, 9 the offset is (9 * 240 + 17) * 4 = 8708. The last point, 239, 134,
        // starts at 129596 and ends exactly at the buffer's 129600 bytes.
        const uint8_t* pixel = output.data() + (y * 240 + x) * 4;
        // The output is ARGB, so the pattern's channel 3 comes first, followed by channels 0, 1
        // and 2.
        EXPECT_THAT(std::vector<uint8_t>(pixel, pixel + 4),
                    ElementsAre(braw_standin::patternByte(x, y, 3), braw_standin::patternByte(x, y, 0),
                                braw_standin::patternByte(x, y, 1), braw_standin::patternByte(x, y, 2)));
    }
}

} // namespace
