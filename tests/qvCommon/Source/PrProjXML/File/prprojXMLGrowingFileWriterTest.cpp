/*
 * Writes a text through prprojXMLGrowingFileWriter while a second thread reads it back from the
 * same growing file. The reader runs until the end and records its bytes and whether that end was
 * a failure. A commit makes the end a success; a writer destroyed without one, or unable to create
 * its file, makes it an error.
 */
#include "PrProjXML/File/prprojXMLGrowingFileWriter.h"

#include "PrProjXML/File/prprojXMLGrowingFileReader.h"
#include "support/FileContent.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>

namespace {

// Everything a block reader gets from `file` until its end, and how that end came.
struct FollowedBytes {
    std::string bytes;
    bool failed = false;
};

// Reads until read returns 0 for a good end or a negative value for a failed one. Bytes received
// before a failure are kept.
FollowedBytes followToTheEnd(const prprojXMLGrowingFile& file) {
    prprojXMLGrowingFileReader reader(file);
    FollowedBytes followed;
    std::string block(4096, '\0');
    for (;;) {
        const ssize_t n = reader.read(reinterpret_cast<unsigned char*>(block.data()), block.size());
        followed.failed = n < 0;
        if (n <= 0)
            return followed;
        followed.bytes.append(block, 0, static_cast<size_t>(n));
    }
}

// More than one buffer's worth, so blocks are published before the commit.
const std::string kText = [] {
    // The number in each line makes a lost, repeated or swapped block show up in the comparison.
    std::string text;
    for (int i = 0; text.size() < 3 * 1024 * 1024; ++i)
        text += "\t<Line Index=\"" + std::to_string(i) + "\" />\n";
    return text;
}();

// Writes kText to `path` while a reader follows it on another thread; commits when asked to.
FollowedBytes writeWhileFollowed(const std::string& path, prprojXMLGrowingFile& file, bool commit) {
    FollowedBytes followed;
    // The reader starts before the writer exists. Only this thread touches followed until the
    // join, which has to come before the return.
    std::thread follower([&] { followed = followToTheEnd(file); });
    {
        // The block destroys the writer before the join. Without a commit, that destruction is
        // what ends the file, and joining any earlier would wait for ever.
        prprojXMLGrowingFileWriter writer(path, file);
        EXPECT_TRUE(writer.isOpen());
        std::ostream output(&writer);
        output << kText;
        EXPECT_TRUE(output.flush());
        if (commit)
            EXPECT_TRUE(writer.commit());
    }
    follower.join();
    return followed;
}

TEST(GrowingFileWriter, AReaderFollowsEveryByteAndSeesTheCommittedFileComplete) {
    dmtest::TempDir dir;
    prprojXMLGrowingFile file;
    const FollowedBytes followed = writeWhileFollowed(dir.file("out.xml"), file, true);
    EXPECT_FALSE(followed.failed);
    EXPECT_EQ(followed.bytes, kText);
    EXPECT_EQ(dmtest::readFile(dir.file("out.xml")), kText);
    EXPECT_FALSE(file.outcome().isError);
    EXPECT_EQ(file.size(), kText.size());
}

TEST(GrowingFileWriter, AWriterDestroyedWithoutCommitFailsItsReaders) {
    dmtest::TempDir dir;
    prprojXMLGrowingFile file;
    EXPECT_TRUE(writeWhileFollowed(dir.file("out.xml"), file, false).failed);
    EXPECT_TRUE(file.outcome().isError);
}

TEST(GrowingFileWriter, AFileThatCannotBeCreatedIsNotOpen) {
    dmtest::TempDir dir;
    prprojXMLGrowingFile file;
    prprojXMLGrowingFileWriter writer(dir.file("no/such/out.xml"), file);
    EXPECT_FALSE(writer.isOpen());
    EXPECT_FALSE(writer.commit());
    // The writer is still alive here, so the error does not depend on its destructor, and
    // outcome() does not block.
    EXPECT_TRUE(file.outcome().isError);
}

} // namespace
