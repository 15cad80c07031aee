/*
 * Tests the queue that carries batches of lines from a reading thread to a consumer and brings the
 * used batches back. The reading side takes an empty batch, fills it and pushes it; the consumer
 * takes the next one and recycles it. close ends the stream, with an exception or with nullptr,
 * and stop ends it from the consumer's side.
 */
#include "PrProjXML/File/prprojXMLLineBatchQueue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(prprojXMLLineBatchQueue, BatchesArriveInOrderAndComeBackEmpty) {
    prprojXMLLineBatchQueue queue;
    std::thread reading([&queue] {
        for (uint64_t i = 0; i < 100; ++i) {
            prprojXMLLineBatchQueue::Batch batch = queue.empty();
            ASSERT_TRUE(batch);
            EXPECT_TRUE(batch->lines.empty() && batch->text.empty());
            batch->add(i, 0, XML_TAG_PROCESSED::Claim::Inner, "line", "");
            ASSERT_TRUE(queue.push(std::move(batch)));
        }
        queue.close(nullptr);
    });
    std::vector<uint64_t> positions;
    // A null batch ends the loop, which happens once the queue is closed and all 100 batches have
    // been taken.
    while (prprojXMLLineBatchQueue::Batch batch = queue.next()) {
        positions.push_back(batch->lines.at(0).position);
        EXPECT_EQ(batch->lineText(batch->lines[0]), "line");
        // Handing the batch back lets the reading side use it again; the check on its side shows
        // that it returns without its old lines and text.
        queue.recycle(std::move(batch));
    }
    reading.join();
    ASSERT_EQ(positions.size(), 100u);
    for (uint64_t i = 0; i < 100; ++i)
        EXPECT_EQ(positions[i], i);
    EXPECT_FALSE(queue.readingError());
}

// The reading side waits for a batch while every batch is in flight; stopping releases it, whether it is
// waiting or about to hand a batch over.
TEST(prprojXMLLineBatchQueue, StopReleasesTheReadingSide) {
    prprojXMLLineBatchQueue queue;
    std::thread reading([&queue] {
        while (prprojXMLLineBatchQueue::Batch batch = queue.empty()) {
            if (!queue.push(std::move(batch)))
                break;
        }
        queue.close(std::make_exception_ptr(std::runtime_error("stopped")));
    });
    // This batch is never recycled, so the reading side runs out of empty ones unless stop comes
    // first.
    ASSERT_TRUE(queue.next());
    queue.stop();
    reading.join();
    EXPECT_FALSE(queue.empty());
    EXPECT_FALSE(queue.push(std::make_unique<prprojXMLLineBatch>()));
    // The error given to close is kept even though the queue was already stopped.
    EXPECT_THROW(std::rethrow_exception(queue.readingError()), std::runtime_error);
}

} // namespace
