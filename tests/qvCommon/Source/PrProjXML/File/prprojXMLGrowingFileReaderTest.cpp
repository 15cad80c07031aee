/*
 * Exercises reading a file that another thread is still extending. The writing side opens the
 * file, publishes its growing size and finishes with an outcome; the readers deliver bytes up to
 * the published size, wait when they run out, and stop only at that end. Readers are used both
 * through std::istream and through direct block reads. The last test opens a file that is already
 * complete, where no waiting is needed.
 */
#include "PrProjXML/File/prprojXMLGrowingFileReader.h"

#include "support/FileContent.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <istream>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Appends `pieces` to the file at `path` on a thread of its own, publishing each after a pause, then
// ends the writing with `outcome`; the readers start before the first byte.
class PieceWriter {
public:
    // The thread copies the path, the pieces and the outcome but keeps a reference to file, so the
    // growing file has to outlive this object. Tests declare it first for that reason.
    PieceWriter(const std::string& path, prprojXMLGrowingFile& file, std::vector<std::string> pieces,
                QvResult outcome)
        : m_thread([&file, path, pieces, outcome] {
              const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
              // The file is announced only after open has created it, so that the path exists by
              // then.
              file.openWhileWriting(path);
              uint64_t size = 0;
              for (const std::string& piece : pieces) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
                  size += static_cast<uint64_t>(::write(fd, piece.data(), piece.size()));
                  // What is published is the total size so far, not the length of the piece, and
                  // only after the bytes are written: a reader may read up to it straight away.
                  file.publish(size);
              }
              ::close(fd);
              file.finish(outcome);
          }) {}
    // Leaving the scope of a PieceWriter waits for the end of the writing. A std::thread destroyed
    // while still joinable would terminate the program.
    ~PieceWriter() { m_thread.join(); }

private:
    std::thread m_thread;
};

std::vector<std::string> linesRead(std::istream& input) {
    std::vector<std::string> lines;
    for (std::string line; std::getline(input, line);)
        lines.push_back(line);
    return lines;
}

// The published sizes are 6, 8, 8 and 12. The empty piece repeats the size 8, which must not be
// taken for the end, and the last line counts although no newline follows it.
TEST(GrowingFileReader, LinesFollowTheWriterToTheEndOfTheCompleteFile) {
    dmtest::TempDir dir;
    prprojXMLGrowingFile file;
    prprojXMLGrowingFileReader reader(file);
    std::istream input(&reader);
    std::vector<std::string> lines;
    {
        // The first piece ends inside a line: the reader waits for its end.
        const PieceWriter writer(dir.file("x.xml"), file, {"<a>\n<b", ">\n", "", "<c/>"},
                                 QvResult::success());
        lines = linesRead(input);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"<a>", "<b>", "<c/>"}));
    EXPECT_TRUE(input.eof());
    EXPECT_FALSE(input.bad());
    EXPECT_FALSE(file.outcome().isError);
    EXPECT_EQ(file.size(), 12u);
}

// A block read waits until it can fill the buffer. The pieces of 3, 5, 9 and 2 bytes make 19,
// which arrive as 8, 8 and 3; only the end of the file allows the short block, and the read after
// it returns 0.
TEST(GrowingFileReader, BlocksAreFullWhateverThePiecesUntilTheEnd) {
    dmtest::TempDir dir;
    prprojXMLGrowingFile file;
    prprojXMLGrowingFileReader reader(file);
    const PieceWriter writer(dir.file("x.xml"), file, {"abc", "defgh", "ijklmnopq", "rs"},
                             QvResult::success());
    std::string block(8, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(block.data());
    ASSERT_EQ(reader.read(bytes, 8), 8);
    EXPECT_EQ(block, "abcdefgh");
    ASSERT_EQ(reader.read(bytes, 8), 8);
    EXPECT_EQ(block, "ijklmnop");
    ASSERT_EQ(reader.read(bytes, 8), 3);
    EXPECT_EQ(block.substr(0, 3), "qrs");
    EXPECT_EQ(reader.read(bytes, 8), 0);
}

// A reader waiting for more wakes up; the stream turns bad, `read` reports -1, the outcome is the error.
TEST(GrowingFileReader, AFailedWritingFailsTheWaitingReaders) {
    dmtest::TempDir dir;
    prprojXMLGrowingFile file;
    prprojXMLGrowingFileReader lineReader(file);
    prprojXMLGrowingFileReader blockReader(file);
    std::istream input(&lineReader);
    std::string block(64, '\0');
    ssize_t blockRead = 0;
    {
        // Six bytes are published before the failure. The line reader is then inside its second
        // line and the block reader is short of its 64 bytes, so neither can finish without the
        // end. The block read gives -1 and not the 6 bytes it could have had.
        const PieceWriter writer(dir.file("x.xml"), file, {"<a>\n<b"}, QvResult::error("inflate failed"));
        std::thread blocks(
            [&] { blockRead = blockReader.read(reinterpret_cast<unsigned char*>(block.data()), 64); });
        linesRead(input);
        blocks.join();
    }
    EXPECT_TRUE(input.bad());
    EXPECT_EQ(blockRead, -1);
    EXPECT_EQ(file.outcome().messageText(), "inflate failed");
}

TEST(GrowingFileReader, AnExceptionOfTheWriterIsRethrownToWhoeverWaitsForTheOutcome) {
    prprojXMLGrowingFile file;
    std::thread writer([&file] {
        try {
            throw std::runtime_error("out of memory");
        } catch (...) {
            file.finish(std::current_exception());
        }
    });
    // The inner catch checks the text of the exception, then throws it again so that EXPECT_THROW
    // can check its type.
    EXPECT_THROW(
        {
            try {
                file.outcome();
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "out of memory");
                throw;
            }
        },
        std::runtime_error);
    // The join puts the exception before the success that follows, so the test knows which of the
    // two ends came first.
    writer.join();
    // Only the first end counts.
    file.finish(QvResult::success());
    EXPECT_THROW(file.outcome(), std::runtime_error);
}

TEST(GrowingFileReader, AFileWrittenBeforeIsCompleteAtOnce) {
    dmtest::TempDir dir;
    dmtest::writeFile(dir.file("x.xml"), "one\ntwo\n");
    prprojXMLGrowingFile file;
    ASSERT_TRUE(file.openComplete(dir.file("x.xml")));
    EXPECT_TRUE(file.hasEnded());
    EXPECT_EQ(file.size(), 8u);
    EXPECT_TRUE(file.isSameFileAs(dir.file("x.xml")));
    prprojXMLGrowingFileReader reader(file);
    std::istream input(&reader);
    EXPECT_EQ(linesRead(input), (std::vector<std::string>{"one", "two"}));

    prprojXMLGrowingFile missing;
    EXPECT_FALSE(missing.openComplete(dir.file("none.xml")));
    prprojXMLGrowingFile folder;
    // A directory is refused like a missing file, and the refusal does not end the growing file.
    EXPECT_FALSE(folder.openComplete(dir.path()));
    EXPECT_FALSE(folder.hasEnded());
}

} // namespace
