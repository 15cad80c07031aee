/*
 * Pins down the bookkeeping of a request apart from any decoding: its unique id and log prefix,
 * how an error ends it, the colour table by stage, and when two requests count as equal.
 * TestRequest stands in as the concrete type and counts the cancel and completion calls. Equality
 * builds on the queue matching tested just before it, which lets one special queue id match every
 * other.
 */
#include "Manager/Request.h"

#include "support/braw/TestRequest.h"

#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

using testing::Contains;

TEST(RequestTest, UniqueIdsFollowEachOtherAndThePrefixNamesTheRequest) {
    dmtest::TestRequest first;
    dmtest::TestRequest second;
    // Holds only while no other request is constructed between these two, since construction takes
    // the next id.
    EXPECT_EQ(second.m_uniqueID, first.m_uniqueID + 1);
    second.m_queueID = qvBRAW_Request::kAnyQueue;
    second.m_clipID = 3;
    second.m_frameIndex = 12;
    EXPECT_EQ(second.logPrefix(), "[Q4294967294C3#12I" + std::to_string(second.m_uniqueID) + "] ");
    // An untouched request prints the largest 32-bit value as queue, the largest 64-bit value as
    // clip, and frame 0.
    EXPECT_EQ(first.logPrefix(),
              "[Q4294967295C18446744073709551615#0I" + std::to_string(first.m_uniqueID) + "] ");
}

TEST(RequestTest, HandleErrorRecordsTheCodeAndTextAndEndsTheRequest) {
    dmtest::LogCapture log(QV_LOG_ERR);
    dmtest::TestRequest request;
    // The SDK code is appended to the text because it is not 0; the call with code 0 further down
    // yields the text alone. The stage, 6, becomes both m_errorCode and the bracketed prefix.
    EXPECT_EQ(request.HandleError(6, -2147483640, "ReadComplete called with error code - ", false), 0);
    EXPECT_EQ(request.m_errorMessage, "(6) ReadComplete called with error code - -2147483640");
    EXPECT_EQ(request.m_errorCode, 6);
    EXPECT_TRUE(request.m_isFinished);
    EXPECT_EQ(request.cancelled, 1);
    EXPECT_EQ(request.completions, 1);
    EXPECT_THAT(log.messages(), Contains(request.logPrefix().Str() +
                                         "(6) ReadComplete called with error code - -2147483640"));

    dmtest::TestRequest locked;
    // Passing true as the last argument hands the held mutex to HandleError, which releases it;
    // the try_lock below succeeds only because of that.
    locked.m_mutex.lock("");
    locked.HandleError(5, 0, "Failed to Submit Read Job", true);
    EXPECT_EQ(locked.m_errorMessage, "(5) Failed to Submit Read Job");
    EXPECT_TRUE(locked.m_mutex.try_lock());
    locked.m_mutex.unlock();
}

TEST(RequestTest, EveryStageHasItsColour) {
    const auto& colours = qvBRAW_Request::s_errorCodeToColor;
    ASSERT_EQ(colours.size(), 13u);
    const QvColor corrupted = colours.at(ZK_REQUEST_CORRUPTED_FRAME);
    EXPECT_EQ(std::vector<int>({corrupted.r, corrupted.g, corrupted.b, corrupted.a}),
              std::vector<int>({255, 0, 0, 255}));
    const QvColor processed = colours.at(ZK_REQUEST_PROCESSED_IMAGE);
    EXPECT_EQ(std::vector<int>({processed.r, processed.g, processed.b, processed.a}),
              std::vector<int>({218, 112, 214, 255}));
}

struct QueueCase {
    uint64_t a;
    uint64_t b;
    bool match;
};

TEST(RequestTest, QueueIdsMatchWhenEqualOrWhenEitherIsAnyQueue) {
    // 0xFFFFFFFE is the wildcard, printed above as 4294967294, and it works from either side.
    const QueueCase cases[] = {{7, 7, true}, {7, 0xFFFFFFFE, true}, {0xFFFFFFFE, 7, true}, {7, 8, false}};
    for (const QueueCase& c : cases)
        EXPECT_EQ(queueID_match(c.a, c.b), c.match) << c.a << " " << c.b;
}

struct EqualityCase {
    const char* label;
    std::function<void(qvBRAW_Request&)> change;
    bool equal;
};

TEST(RequestTest, RequestsAreEqualByFrameClipQueueScaleFormatSyncAndAttributes) {
    // Each change goes to one of two default requests. Queue 1 differs from the default
    // 0xFFFFFFFF, which is no wildcard, while kAnyQueue matches it. A changed iso counts only once
    // useClipAndFrameAttributes is set, and the output width does not count at all.
    const EqualityCase cases[] = {
        {"same", [](qvBRAW_Request&) {}, true},
        {"frame", [](qvBRAW_Request& r) { r.m_frameIndex = 1; }, false},
        {"clip", [](qvBRAW_Request& r) { r.m_clipID = 1; }, false},
        {"queue", [](qvBRAW_Request& r) { r.m_queueID = 1; }, false},
        {"any queue", [](qvBRAW_Request& r) { r.m_queueID = qvBRAW_Request::kAnyQueue; }, true},
        {"scale", [](qvBRAW_Request& r) { r.m_resolutionScale = BrawFourCC("half"); }, false},
        {"format", [](qvBRAW_Request& r) { r.m_pixelFormat = QV_PIXEL_FORMAT::BGRA_8_LOW; }, false},
        {"sync", [](qvBRAW_Request& r) { r.m_isSync = true; }, false},
        {"attributes in force", [](qvBRAW_Request& r) { r.m_attributes.useClipAndFrameAttributes = true; },
         false},
        {"attributes not in force", [](qvBRAW_Request& r) { r.m_attributes.frameAttributes.iso = 100; },
         true},
        {"output size", [](qvBRAW_Request& r) { r.m_width = 100; }, true},
    };
    for (const EqualityCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh pair per case keeps changes from piling up. Their unique ids differ, so the
        // "same" case also shows that the id takes no part in equality.
        dmtest::TestRequest a;
        dmtest::TestRequest b;
        c.change(b);
        EXPECT_EQ(a == b, c.equal);
    }
}

} // namespace
