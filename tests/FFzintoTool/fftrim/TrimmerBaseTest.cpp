#include "fftrim/TrimmerBase.h"

#include "support/EngineRun.h"
#include "support/FileContent.h"
#include "support/TempDir.h"
#include "support/TestMedia.h"
#include "support/WatchedFifo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// A FIFO would block the open for ever and a device never end: every action on an input that is no
// regular file fails at once with the request's own error, and nothing is written.
TEST(TrimmerBase, InputsThatAreNoRegularFileAreRefusedAtOnce) {
    const dmtest::TempDir dir;
    dmtest::WatchedFifo fifo(dir.file("clip.mov"));
    std::filesystem::create_symlink(fifo.path(), dir.file("link.mov"));
    std::filesystem::create_directory(dir.file("folder.mov"));
    const std::string inputs[] = {fifo.path(), dir.file("link.mov"), dir.file("folder.mov"), "/dev/null"};
    const std::string output = "\"OutputFile\": " + dmtest::jsonText(dir.file("out.mov"));
    const auto before = dmtest::folderTree(dir.path());
    std::vector<std::string> requests;
    for (const std::string& input : inputs) {
        requests.push_back(dmtest::requestJson("info", "", input));
        requests.push_back(
            dmtest::requestJson("info", "frame", input, "\"trim_in_v\": 10, \"trim_out_v\": 20"));
        requests.push_back(dmtest::requestJson("info", "sample", input, "\"trim_in_a\": 10"));
        requests.push_back(dmtest::requestJson("trim", "frame", input,
                                               output + ", \"MainStreamIndex\": 0, \"trim_in_v\": 10"));
        requests.push_back(dmtest::requestJson("trim", "sample", input,
                                               output + ", \"MainStreamIndex\": 0, \"StartTime\": 1"));
    }
    const dmtest::EngineRun run = dmtest::runEngine(requests);

    EXPECT_FALSE(fifo.released()) << "a request blocked on the FIFO";
    ASSERT_EQ(run.code, 0);
    for (size_t i = 0; i < requests.size(); ++i) {
        const std::string& input = inputs[i / 5];
        EXPECT_EQ(dmtest::memberTexts(run.result(static_cast<int>(i)), "Error"),
                  std::vector<std::string>{"Input file " + input + " is not a regular file."})
            << requests[i];
    }
    EXPECT_EQ(dmtest::folderTree(dir.path()), before);
}

// A playlist names media of its own: reading them would let a trim replace one of them (its output names
// it) or wait forever on a FIFO among them. Only the input file itself is opened; the request fails and
// nothing is written.
TEST(TrimmerBase, PlaylistsOpenNoFileButTheInput) {
    const dmtest::TempDir dir;
    dmtest::runFfmpeg({"-i", dmtest::testMedia(dmtest::Media::Gop12Mov), "-c", "copy", dir.file("seg.ts")});
    std::filesystem::copy_file(dmtest::testMedia(dmtest::Media::Wav), dir.file("clip.wav"));
    dmtest::WatchedFifo fifoSegment(dir.file("pipe.ts"), std::chrono::seconds(5));
    dmtest::WatchedFifo fifoEntry(dir.file("pipe.wav"), std::chrono::seconds(5));
    const auto hls = [](const std::string& segment) {
        return "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:4,\n" + segment + "\n#EXT-X-ENDLIST\n";
    };
    const auto ffconcat = [](const std::string& entry) {
        return "ffconcat version 1.0\nfile " + entry + "\n";
    };
    const auto refused = [&dir](const std::string& playlist, const std::string& named) {
        return "Input file " + dir.file(playlist) + " names another file to read, " + dir.file(named) +
               ": a medium is read from its own file only.";
    };
    const auto listRefused = [&dir](const std::string& playlist) {
        return "Input file " + dir.file(playlist) +
               " is a list of other files to read: a medium is read from its own file only.";
    };
    const std::string frameTrim = "\"MainStreamIndex\": 0, \"trim_in_v\": 0, \"trim_out_v\": 10";
    const std::string sampleTrim = "\"MainStreamIndex\": 0, \"StartTime\": 0, \"EndTime\": 1";
    struct Case {
        std::string playlist;
        std::string content;
        // The medium the playlist names, which the trim's output names too.
        std::string named;
        std::string timeMode;
        std::string trim;
        std::string infoError;
        std::string trimError;
    };
    const Case cases[] = {
        {"list.m3u8", hls("seg.ts"), "seg.ts", "frame", frameTrim, refused("list.m3u8", "seg.ts"),
         refused("list.m3u8", "seg.ts")},
        {"fifo.m3u8", hls("pipe.ts"), "pipe.ts", "frame", frameTrim, refused("fifo.m3u8", "pipe.ts"),
         refused("fifo.m3u8", "pipe.ts")},
        {"list.ffconcat", ffconcat("clip.wav"), "clip.wav", "sample", sampleTrim,
         listRefused("list.ffconcat"), listRefused("list.ffconcat")},
        {"fifo.ffconcat", ffconcat("pipe.wav"), "pipe.wav", "sample", sampleTrim,
         listRefused("fifo.ffconcat"), listRefused("fifo.ffconcat")},
    };
    std::vector<std::string> requests;
    for (const Case& c : cases) {
        dmtest::writeFile(dir.file(c.playlist), c.content);
        requests.push_back(dmtest::requestJson("info", "", dir.file(c.playlist)));
        requests.push_back(
            dmtest::requestJson("trim", c.timeMode, dir.file(c.playlist),
                                "\"OutputFile\": " + dmtest::jsonText(dir.file(c.named)) + ", " + c.trim));
    }
    const auto before = dmtest::folderTree(dir.path());
    const dmtest::EngineRun run = dmtest::runEngine(requests);

    EXPECT_FALSE(fifoSegment.released()) << "a playlist opened the FIFO it names";
    EXPECT_FALSE(fifoEntry.released()) << "a playlist opened the FIFO it names";
    ASSERT_EQ(run.code, 0);
    for (size_t i = 0; i < requests.size(); ++i) {
        const Case& c = cases[i / 2];
        EXPECT_EQ(dmtest::memberTexts(run.result(static_cast<int>(i)), "Error"),
                  std::vector<std::string>{i % 2 == 0 ? c.infoError : c.trimError})
            << requests[i];
    }
    EXPECT_EQ(dmtest::folderTree(dir.path()), before);
}
