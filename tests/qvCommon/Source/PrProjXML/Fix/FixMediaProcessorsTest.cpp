/*
 * Runs the tag processors for media, file items, sources, clip items and master clips over small
 * projects and compares the rewritten text. The tests put actions straight into
 * FixProject::idToAction under the id of the element to change, and the processors look them up
 * there as the element passes through the stream. Lines are replaced, dropped or left alone, and
 * the outcome is recorded in the action or in the global record. All expectations compare the
 * whole body, so an unwanted change to a neighbouring line fails too.
 */
#include "PrProjXML/Fix/FixMediaProcessors.h"

#include "PrProjXML/Fix/HardSubClipFixAction.h"
#include "PrProjXML/Fix/ReplaceAction.h"
#include "PrProjXML/Fix/SubClipFixAction.h"
#include "qvCommon/Source/PrProjXML/AnalysisFixture.h"
#include "qvCommon/Source/PrProjXML/TagStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace dmtest;

// The rows of the rewrite's list that carry these processors, in their list order.
std::vector<XML_TAG_PROCESSED> mediaRows(FixProject& fix) {
    // The order matters where several rows could take a tag, so the vector keeps the order of the
    // add calls below.
    std::vector<XML_TAG_PROCESSED> rows;
    const auto add = [&rows](const std::string& element, const std::string& idAttribute, int type,
                             XML_TAG_PROCESSED::Callback callback) {
        rows.push_back(dmtest::fixRow(element, idAttribute, type, std::move(callback)));
    };
    add("Media", "ObjectUID", 0, fixMediaTag(fix));
    add("FileProjectItem", "ObjectUID", 0, fixFileProjectItemTag(fix));
    add("VideoMediaSource", "ObjectID", 0, fixSourceTag(fix));
    add("AudioMediaSource", "ObjectID", 1, fixSourceTag(fix));
    add("AudioSequenceSource", "ObjectID", 1, fixSourceTag(fix));
    add("VideoSequenceSource", "ObjectID", 0, fixSourceTag(fix));
    add("ClipProjectItem", "ObjectUID", 0, fixClipProjectItemTag(fix));
    add("MasterClip", "ObjectUID", 0, fixMasterClipTag(fix));
    return rows;
}

// Holds the one FixProject that the helpers fill and the processors read. GoogleTest builds a new
// fixture for each test, so maps and flags start fresh there. Within a test they persist over
// several rewrites, and a success flag once set stays set, which is why checks for false come
// before the rewrite that sets it.
class FixMediaProcessors : public testing::Test {
protected:
    // The second pass over `body`: the rewritten text. The project's last line is given unended: the
    // rewrite ends it.
    std::string rewrite(const std::string& body) {
        // The rows are built anew for every call, so a second rewrite in the same test sees the
        // current state of fix and inherits nothing from the processors of the first.
        std::vector<XML_TAG_PROCESSED> rows = mediaRows(fix);
        const std::string xml = projectXml(body);
        const std::string text = rewriteThrough(rows, xml.substr(0, xml.size() - 1));
        EXPECT_EQ(text.substr(text.size() - kProjectTail.size()), kProjectTail);
        return bodyOf(text);
    }

    // Does the planner's part by entering the action under the medium's id. A second call with the
    // same id replaces the entry. The returned pointer shares ownership with the map, so the test
    // can read success after the rewrite.
    std::shared_ptr<ReplaceAction> replaceMedia(const std::string& id, const std::string& outputFile) {
        auto action = std::make_shared<ReplaceAction>();
        action->outputFile = outputFile;
        fix.idToAction[replaceMediaPath][id] = action;
        return action;
    }

    std::shared_ptr<SubClipFixAction> softSubclip(const std::string& id) {
        auto action = std::make_shared<SubClipFixAction>();
        fix.idToAction[fixSubclip][id] = action;
        return action;
    }

    // Either point may be -1, which leaves the boundary in the file as it is.
    std::shared_ptr<HardSubClipFixAction> hardSubclip(const std::string& id, int64_t in, int64_t out) {
        auto action = std::make_shared<HardSubClipFixAction>();
        action->subclipInPointTicks = in;
        action->subclipOutPointTicks = out;
        fix.idToAction[fixHardSubclip][id] = action;
        return action;
    }

    bool globalSuccess(size_t index) const { return fix.globalActions->at(index)->success; }

    FixProject fix;
};

std::string media(const std::string& id, const std::vector<std::string>& lines) {
    return element("Media", "ObjectUID", id, lines);
}

TEST_F(FixMediaProcessors, AReplacedMediumTakesTheNewPathOnceEncodedAndDropsItsRelativePath) {
    // The output path is given as plain text. The processor must encode it for XML exactly once,
    // so "&" becomes "&amp;" and not "&amp;amp;".
    const auto action = replaceMedia("m", "/New/a&b<c>.mov");
    const std::string newPath = "/New/a&amp;b&lt;c&gt;.mov";

    // The last line holds the old path twice, in Note and in FilePath. Both change, because the
    // old value is replaced throughout the line and not just between the FilePath tags. Title
    // holds the bare file name, which is not the old value, and stays.
    const std::string out = rewrite(media("m", {"<Title>a.mov</Title>", "<FilePath>/Old/a.mov</FilePath>",
                                                "<RelativePath>../a.mov</RelativePath>",
                                                "<ActualMediaFilePath>C:\\Old\\a.mov</ActualMediaFilePath>",
                                                "<Note>/Old/a.mov</Note><FilePath>/Old/a.mov</FilePath>"}));

    // An ActualMediaFilePath value takes slashes, whatever its old style.
    EXPECT_EQ(out, media("m", {"<Title>a.mov</Title>", "<FilePath>" + newPath + "</FilePath>",
                               "<ActualMediaFilePath>" + newPath + "</ActualMediaFilePath>",
                               "<Note>" + newPath + "</Note><FilePath>" + newPath + "</FilePath>"}));
    EXPECT_TRUE(action->success);
}

TEST_F(FixMediaProcessors, APathValueKeepsTheFormOfTheValueItReplaces) {
    struct Case {
        std::string line;
        std::string outputFile;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"<FilePath>/Old/a.mov</FilePath>", "C:/New/a.mov", "<FilePath>C:/New/a.mov</FilePath>"},
        {"<FilePath>C:\\Old\\a.mov</FilePath>", "C:/New/a.mov", "<FilePath>C:\\New\\a.mov</FilePath>"},
        {"<FilePath>{\"mFilePath\":\"/Old/a.mov\",\"mKind\":2}</FilePath>", "/New/b.mov",
         "<FilePath>{\"mFilePath\":\"/New/b.mov\",\"mKind\":2}</FilePath>"},
        // Backslashes and quotes of the new path are escaped so the JSON text stays valid.
        {"<FilePath>{\"mFilePath\":\"C:\\\\Old\\\\a.mov\",\"mKind\":2}</FilePath>", "C:/New/q\"t.mov",
         "<FilePath>{\"mFilePath\":\"C:\\\\New\\\\q\\\"t.mov\",\"mKind\":2}</FilePath>"},
        {"<FilePath>{\"mFilePath\":\"/Old/a.mov\"}</FilePath>", "/New/t\tn\x01&.mov",
         "<FilePath>{\"mFilePath\":\"/New/t\\tn\\u0001&amp;.mov\"}</FilePath>"},
        // An escaped quote does not end the old path.
        {"<FilePath>{\"mFilePath\":\"/Old/a\\\"b.mov\",\"mKind\":2}</FilePath>", "/New/b.mov",
         "<FilePath>{\"mFilePath\":\"/New/b.mov\",\"mKind\":2}</FilePath>"},
        {"<ActualMediaFilePath>{\"mFilePath\":\"/Old/a.mov\"}</ActualMediaFilePath>", "/New/q\"t.mov",
         "<ActualMediaFilePath>{\"mFilePath\":\"/New/q\\\"t.mov\"}</ActualMediaFilePath>"},
        // Without an mFilePath member the whole text is the path.
        {"<FilePath>{\"other\":1}</FilePath>", "/New/b.mov", "<FilePath>/New/b.mov</FilePath>"},
        {"<FilePath>{\"mFilePath\":\"\"}</FilePath>", "/New/b.mov", "<FilePath>/New/b.mov</FilePath>"},
    };
    for (const Case& c : cases) {
        fix.idToAction[replaceMediaPath].clear();
        const auto action = replaceMedia("m", c.outputFile);

        EXPECT_EQ(rewrite(media("m", {c.line})), media("m", {c.expected})) << c.line;
        EXPECT_TRUE(action->success) << c.line;
    }
}

TEST_F(FixMediaProcessors, OnlyMediaInTheMapChangeAndEachTakesItsOwnPath) {
    const auto first = replaceMedia("m1", "/New/one.mov");
    // This medium is already on its output path. Its text comes out unchanged and the action still
    // succeeds, so success means that the medium has the path, not that a line was altered.
    const auto same = replaceMedia("m3", "/Same/three.mov");
    // "m2" has no action, so even its RelativePath line must survive. That line is dropped only
    // together with a replacement.
    const std::vector<std::string> kept = {"<FilePath>/Old/two.mov</FilePath>",
                                           "<RelativePath>two.mov</RelativePath>"};

    const std::string out = rewrite(media("m1", {"<FilePath>/Old/one.mov</FilePath>"}) + media("m2", kept) +
                                    media("m3", {"<FilePath>/Same/three.mov</FilePath>"}));

    EXPECT_EQ(out, media("m1", {"<FilePath>/New/one.mov</FilePath>"}) + media("m2", kept) +
                       media("m3", {"<FilePath>/Same/three.mov</FilePath>"}));
    EXPECT_TRUE(first->success);
    EXPECT_TRUE(same->success);
}

// Real projects write the history as child lines; a begin line holding it goes too.
TEST_F(FixMediaProcessors, MediaHistoryLinesAreDroppedOnlyWhenRequested) {
    const std::string xml = "\t<Media ObjectUID=\"m\" Version=\"1\"><MediaFileHistory Version=\"1\">\n"
                            "\t\t<MediaFileHistory0>/Old/a.mov</MediaFileHistory0>\n"
                            "\t\t<FilePath>/Media/a.mov</FilePath>\n"
                            "\t\t<MediaFileHistory1>/Older/a.mov</MediaFileHistory1>\n"
                            "\t</Media>\n";
    // The Media row is present but nobody asked for the history to go, so the text must come back
    // unchanged and the global record must stay unsuccessful.
    EXPECT_EQ(rewrite(xml), xml);
    EXPECT_FALSE(globalSuccess(FixProject::kRemoveMediaHistory));

    // The request flag alone switches the removal on. The medium has no entry in idToAction, so no
    // replacement is needed for it.
    fix.globalActionRequested[FixProject::kRemoveMediaHistory] = true;
    EXPECT_EQ(rewrite(xml), "\t\t<FilePath>/Media/a.mov</FilePath>\n\t</Media>\n");
    EXPECT_TRUE(globalSuccess(FixProject::kRemoveMediaHistory));
}

TEST_F(FixMediaProcessors, AFileProjectItemTakesTheNewPathInEveryFullPathLine) {
    const auto action = replaceMedia("f", "C:/New/x&y.txt");
    const auto fileItem = [](const std::string& id, const std::string& first, const std::string& second) {
        return element(
            "FileProjectItem", "ObjectUID", id,
            {"<FullPath>" + first + "</FullPath>", "<Name>x</Name>", "<FullPath>" + second + "</FullPath>"});
    };

    // The separator style is chosen line by line: within the same item the first FullPath keeps
    // its backslashes and the second its slashes. Item "g" has no action and passes through.
    const std::string out = rewrite(fileItem("f", "C:\\Docs\\x.txt", "/Docs/x.txt") +
                                    fileItem("g", "/Docs/g.txt", "/Docs/g.txt"));

    EXPECT_EQ(out, fileItem("f", "C:\\New\\x&amp;y.txt", "C:/New/x&amp;y.txt") +
                       fileItem("g", "/Docs/g.txt", "/Docs/g.txt"));
    EXPECT_TRUE(action->success);
}

// Builds both the input and the expected output. An empty start or end leaves that boundary line
// out, and withHardFlag false leaves out the BoundariesAreHard line, which together give the look
// of a soft subclip after the fix.
std::string source(const std::string& kind, const std::string& id, const std::string& start,
                   const std::string& end, bool withHardFlag = true) {
    std::vector<std::string> lines = {"<MediaSource Version=\"4\">", "</MediaSource>"};
    if (!start.empty())
        lines.push_back("<StartBoundary>" + start + "</StartBoundary>");
    if (!end.empty())
        lines.push_back("<EndBoundary>" + end + "</EndBoundary>");
    if (withHardFlag)
        lines.push_back("<BoundariesAreHard>true</BoundariesAreHard>");
    // This line is present in each variant, to show that the processors leave the rest of the
    // source alone.
    lines.push_back("<OriginalDuration>9000</OriginalDuration>");
    return element(kind, "ObjectID", id, lines);
}

TEST_F(FixMediaProcessors, ASoftSubclipLosesItsBoundaryLinesOnly) {
    const auto video = softSubclip("v");
    const auto audio = softSubclip("a");

    const std::string out =
        rewrite(source("VideoMediaSource", "v", "10", "20") + source("AudioSequenceSource", "a", "10", "20") +
                source("AudioMediaSource", "other", "10", "20"));

    // Three lines vanish from a soft subclip: StartBoundary, EndBoundary and BoundariesAreHard.
    // The source "other" keeps all of them, since its id is not in the map.
    EXPECT_EQ(out, source("VideoMediaSource", "v", "", "", false) +
                       source("AudioSequenceSource", "a", "", "", false) +
                       source("AudioMediaSource", "other", "10", "20"));
    EXPECT_TRUE(video->success);
    EXPECT_TRUE(audio->success);
}

TEST_F(FixMediaProcessors, AHardSubclipTakesItsNewBoundariesUnlessOneIsMinusOne) {
    struct Case {
        int64_t in;
        int64_t out;
        std::string expectedStart;
        std::string expectedEnd;
    };
    // The input runs from 0 to 9000000. With -1 as the in point the start stays "0", and with -1
    // as the out point the end stays "9000000". The last case needs more than 32 bits, so a
    // narrower integer on the way would corrupt it.
    const std::vector<Case> cases = {
        {1000, 5000, "1000", "5000"},
        {-1, 5000, "0", "5000"},
        {1000, -1, "1000", "9000000"},
        {508032000000, 1270080000000, "508032000000", "1270080000000"},
    };
    for (const Case& c : cases) {
        fix.idToAction[fixHardSubclip].clear();
        const auto action = hardSubclip("s", c.in, c.out);

        // The expected text keeps the BoundariesAreHard line, unlike that of a soft subclip.
        EXPECT_EQ(rewrite(source("VideoSequenceSource", "s", "0", "9000000")),
                  source("VideoSequenceSource", "s", c.expectedStart, c.expectedEnd))
            << c.in << " " << c.out;
        EXPECT_TRUE(action->success);
    }
}

TEST_F(FixMediaProcessors, ASourceNamedAsSoftAndHardSubclipIsTreatedAsHard) {
    const auto soft = softSubclip("s");
    const auto hard = hardSubclip("s", 1000, 5000);

    // The boundary lines are rewritten and not dropped, so the hard action decides the text. The
    // soft action is marked successful all the same, otherwise it would be reported as failed
    // although its source was handled.
    EXPECT_EQ(rewrite(source("VideoMediaSource", "s", "0", "9000")),
              source("VideoMediaSource", "s", "1000", "5000"));
    EXPECT_TRUE(soft->success);
    EXPECT_TRUE(hard->success);
}

std::string clipItem(const std::string& id, const std::string& referenceClip) {
    return element(
        "ClipProjectItem", "ObjectUID", id,
        {"<Name>x</Name>", "<BE.Project.ReferenceClip>" + referenceClip + "</BE.Project.ReferenceClip>"});
}

TEST_F(FixMediaProcessors, OnlyATrueReferenceClipLineIsDropped) {
    // The request flag for this global action is never set here. The processor drops a true line
    // whenever its row is in the list, and the list builder is what honours the request. The
    // "false" item goes first because the success flag would not return to false.
    EXPECT_EQ(rewrite(clipItem("kept", "false")), clipItem("kept", "false"));
    EXPECT_FALSE(globalSuccess(FixProject::kFixProductionRef));

    EXPECT_EQ(rewrite(clipItem("c", "true")),
              element("ClipProjectItem", "ObjectUID", "c", {"<Name>x</Name>"}));
    EXPECT_TRUE(globalSuccess(FixProject::kFixProductionRef));
}

TEST_F(FixMediaProcessors, OriginLinesAreDroppedOnlyAfterTheOriginatingProjectPath) {
    const std::string guid = "<OriginatingProjectGuid>g</OriginatingProjectGuid>";
    const std::string clipId = "<OriginatingMasterClipID>c</OriginatingMasterClipID>";
    // The path line acts as a switch. The guid and clip id before it stay, then the path line
    // goes, and the guid and clip id after it go too. Name is untouched, and the empty
    // OriginatingMasterClipID at the end is kept although it follows the path.
    const std::string masterClip =
        element("MasterClip", "ObjectUID", "mc",
                {guid, clipId, "<OriginatingProjectPath>/P/other.prproj</OriginatingProjectPath>", guid,
                 "<Name>n</Name>", clipId, "<OriginatingMasterClipID></OriginatingMasterClipID>"});

    // The second master clip has a guid but no path line. Its guid must survive, which shows that
    // the switch is reset between elements and does not carry over from "mc".
    EXPECT_EQ(
        rewrite(masterClip + element("MasterClip", "ObjectUID", "next", {guid})),
        element("MasterClip", "ObjectUID", "mc",
                {guid, clipId, "<Name>n</Name>", "<OriginatingMasterClipID></OriginatingMasterClipID>"}) +
            element("MasterClip", "ObjectUID", "next", {guid}));
    EXPECT_TRUE(globalSuccess(FixProject::kFixProductionRef));
}

} // namespace
