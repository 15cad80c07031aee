/*
 * Runs the whole analysis pass on XML files written to a temporary directory and checks what it
 * returns, prints, logs and stores. One helper captures standard output around the call, while log
 * messages are collected by a separate capture created beforehand. Both channels matter, since
 * progress goes to standard output and everything else to the log. The cases cover a normal
 * project, the id option, the trace dump, a file that cannot be opened and an empty one.
 */
#include "PrProjXML/Analysis/prprojXMLGetProjectInfos.h"

#include "qvCommon/Source/PrProjXML/NestedProjectXML.h"
#include "support/FileContent.h"
#include "support/LogCapture.h"
#include "support/ProgressLines.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dmtest;
using testing::Contains;
using testing::ElementsAre;
using testing::Not;

namespace {

struct PassRun {
    QvResult result;
    std::string out;
};

PassRun runPass(const std::string& path, ProjectInfos& infos) {
    // Only one capture of standard output can be active at a time in GoogleTest, so it is opened
    // and closed here around the single call.
    testing::internal::CaptureStdout();
    PassRun run;
    run.result = prprojXMLGetProjectInfos::fillJsonWithAllProjectInfos(path, infos);
    run.out = testing::internal::GetCapturedStdout();
    return run;
}

// A std::map iterates in key order, so the result is sorted and can be compared with an ordered
// list.
std::vector<std::string> keysOf(const std::map<qvUtf8String, std::shared_ptr<ProjectItemInfos>>& items) {
    std::vector<std::string> keys;
    for (const auto& [key, item] : items)
        keys.push_back(key.Str());
    return keys;
}

// GoogleTest builds a new fixture for each test, so no directory or analysis result carries over.
class AnalysisPass : public testing::Test {
protected:
    TempDir dir;
    // Initialised from the directory, so it has to be declared after it. This only forms the path.
    // Each test writes the file itself or leaves it out.
    const std::string path = dir.file("project.xml");
    ProjectInfos infos;
};

} // namespace

TEST_F(AnalysisPass, ReadsBuildsAndPostProcessesWithRisingProgress) {
    writeFile(path, nestedProjectXML());
    LogCapture log(QV_LOG_INFO);
    const PassRun run = runPass(path, infos);

    // Stops the test here on failure, because the map lookups further down would throw on an empty
    // result.
    ASSERT_FALSE(run.result.isError) << run.result.messageText();
    expectProgressLines(run.out);
    const std::vector<std::string> messages = log.messages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Opening In XML Stream");
    EXPECT_EQ(messages[1], "XML is now opened");
    // The index dump belongs to the trace level and must not appear at the info level.
    EXPECT_THAT(messages, Not(Contains("Map : mediasInfos")));
    EXPECT_THAT(keysOf(infos.idToProjectItemInfos), ElementsAre("n-main", "n-nested", "n-shot", "n-spare"));
    // Post-processing ran: the used state and the derived media rates are there.
    EXPECT_TRUE(infos.idToProjectItemInfos.at("n-shot")->isUsed);
    EXPECT_FALSE(infos.idToProjectItemInfos.at("n-spare")->isUsed);
    EXPECT_TRUE(infos.filePathToMediaInfos.at("/Media/shot.mov")->isUsed);
    EXPECT_EQ(infos.filePathToMediaInfos.at("/Media/shot.mov")->timebaseFileFps, 25);
    EXPECT_FALSE(infos.filePathToMediaInfos.at("/Media/spare.wav")->isUsed);
}

// With the option on, project items are keyed by their node ids and clips carry one. With it off,
// the keys are the object ids and the clip's node id stays empty.
TEST_F(AnalysisPass, NodeIdsOnlyWithFillPrProIDs) {
    writeFile(path, nestedProjectXML());
    for (const bool fill : {true, false}) {
        SCOPED_TRACE(fill);
        // Each round needs its own record, since results of the first round would otherwise still
        // be in the maps during the second.
        ProjectInfos analysis;
        analysis.options.fillPrProIDs = fill;
        ASSERT_FALSE(runPass(path, analysis).result.isError);
        EXPECT_THAT(keysOf(analysis.idToProjectItemInfos),
                    fill ? ElementsAre("n-main", "n-nested", "n-shot", "n-spare")
                         : ElementsAre("MainItem", "NestedItem", "ShotItem", "SpareItem"));
        EXPECT_EQ(analysis.objectIDToTrackItemInfos.at("n1")->nodeId, fill ? "nn1" : "");
    }
}

// Counterpart of the check at the info level: the same project now has to produce the dump,
// including an entry for a single media.
TEST_F(AnalysisPass, TraceLevelDumpsTheParsedIndex) {
    writeFile(path, nestedProjectXML());
    LogCapture log(QV_LOG_TRACE);
    ASSERT_FALSE(runPass(path, infos).result.isError);
    const std::vector<std::string> messages = log.messages();
    EXPECT_THAT(messages, Contains("Map : mediasInfos"));
    EXPECT_THAT(messages, Contains("  - shotMedia : "));
}

// The failure comes back as an error result and not as an exception. The same text is returned and
// logged, and no progress is printed before the file is known to be open.
TEST_F(AnalysisPass, FileThatCannotBeOpenedIsAnErrorAndAnalysesNothing) {
    LogCapture log(QV_LOG_INFO);
    const std::string missing = dir.file("missing.xml");
    const PassRun run = runPass(missing, infos);

    EXPECT_TRUE(run.result.isError);
    EXPECT_EQ(run.result.messageText(), "Impossible to open XML file : " + missing);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(log.messages(),
                ElementsAre("Opening In XML Stream", "Impossible to open XML file : " + missing));
    EXPECT_TRUE(infos.idToProjectItemInfos.empty());
    EXPECT_TRUE(infos.idToSequenceInfos.empty());
}

// An empty file can be opened, so it counts as success with nothing in it, unlike a missing one.
TEST_F(AnalysisPass, EmptyFilePrintsNoProgressAndAnalysesNothing) {
    writeFile(path, "");
    const PassRun run = runPass(path, infos);
    EXPECT_FALSE(run.result.isError);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(infos.idToProjectItemInfos.empty());
    EXPECT_TRUE(infos.filePathToMediaInfos.empty());
}
