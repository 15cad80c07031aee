#include "fftrim/TrimmerBase.h"

#include "support/EngineRun.h"
#include "support/FileContent.h"
#include "support/TempDir.h"
#include "support/WatchedFifo.h"

#include <gtest/gtest.h>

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
