/*
 * Checks which tag processors buildFixProcessorList puts into the rewrite's list, and in what
 * order. The flags in actionKindPresent and globalActionRequested select the rows, so most tests
 * set flags and compare tag strings without running a rewrite. The last test drives the list over
 * real text, to show that two rows for the same tag can both act on one element.
 */
#include "PrProjXML/Fix/FixProcessorList.h"

#include "PrProjXML/Fix/UnMergeAction.h"
#include "qvCommon/Source/PrProjXML/TagStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dmtest;

// "<begin>|<end>|<id attribute>|<type>" for every processor, in list order.
std::vector<std::string> rowsOf(const std::vector<XML_TAG_PROCESSED>& list) {
    std::vector<std::string> rows;
    for (const XML_TAG_PROCESSED& processor : list)
        rows.push_back(processor.beginTag.Str() + "|" + processor.endTag.Str() + "|" +
                       processor.idStart.Str() + "|" + std::to_string(processor.type));
    return rows;
}

std::vector<std::string> beginTagsOf(const std::vector<XML_TAG_PROCESSED>& list) {
    std::vector<std::string> tags;
    for (const XML_TAG_PROCESSED& processor : list)
        tags.push_back(processor.beginTag.Str());
    return tags;
}

// One combination of flags to try: action kinds present in the project and global actions asked
// for. Both are empty by default, which stands for a rewrite with nothing to do.
struct Request {
    std::vector<PRPROJ_ACTION_ID> kinds = {};
    std::vector<size_t> globals = {};
};

// Turns the request into flags on a local FixProject and returns the begin tags. Only strings
// leave the function, so no processor built over the local object is used after it is destroyed.
// The at() calls make an index out of range throw instead of writing past the vector.
std::vector<std::string> beginTagsFor(const Request& request) {
    FixProject fix;
    for (const PRPROJ_ACTION_ID kind : request.kinds)
        fix.actionKindPresent.at(kind) = true;
    for (const size_t global : request.globals)
        fix.globalActionRequested.at(global) = true;
    return beginTagsOf(buildFixProcessorList(std::make_shared<ProjectInfosXML>(), fix));
}

// The space at the end belongs to the begin tag. Without it "<VideoClip" would also match
// "<VideoClipTrack", and "<Marker" would match "<Markers".
const std::vector<std::string> kComponentParams = {"<VideoComponentParam ", "<AudioComponentParam ",
                                                   "<PointComponentParam ", "<ArbVideoComponentParam "};
const std::vector<std::string> kSources = {"<VideoMediaSource ", "<AudioMediaSource ",
                                           "<AudioSequenceSource ", "<VideoSequenceSource "};
const std::vector<std::string> kUnMerge = {"<Sequence ", "<MasterClip ", "<SubClip "};
const std::vector<std::string> kTracks = {"<VideoTrackGroup ", "<AudioTrackGroup ", "<VideoClipTrack ",
                                          "<AudioClipTrack "};

// Concatenates the groups in the order given and keeps duplicates, so the result can be compared
// directly with the order of the list.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(FixProcessorList, EveryKindRegistersItsRowsOnly) {
    // Removing the media history needs just the Media row, and a path replacement adds
    // FileProjectItem. Asked for together they still give one Media row. A hold frame needs
    // VideoClip alone, while track-item settings need both clip tags and the component parameters.
    // Un-merging single clips and un-merging all select the same three rows. The name is printed
    // on failure to tell the cases apart.
    const struct {
        const char* name;
        Request request;
        std::vector<std::string> expected;
    } cases[] = {
        {"nothing", {}, {}},
        {"media history", {{}, {FixProject::kRemoveMediaHistory}}, {"<Media "}},
        {"replace",
         {{replaceMediaPath}, {FixProject::kRemoveMediaHistory}},
         {"<Media ", "<FileProjectItem "}},
        {"markers", {{fixMarkers_projectItem}}, {"<Marker "}},
        {"item keyframes", {{fixKeyFrames_projectItem}}, kComponentParams},
        {"track-item keyframes", {{fixKeyFrames_trackItem}}, kComponentParams},
        {"track-item settings",
         {{setTrackItemInfos}},
         joined({kComponentParams, {"<VideoClip ", "<AudioClip "}})},
        {"soft subclip", {{fixSubclip}}, kSources},
        {"hard subclip", {{fixHardSubclip}}, kSources},
        {"hold frame", {{fixHoldFrame_trackItem}}, {"<VideoClip "}},
        {"un-merge", {{unMergeClips}}, kUnMerge},
        {"un-merge all", {{}, {FixProject::kUnMergeClipsAll}}, kUnMerge},
        {"production reference",
         {{}, {FixProject::kFixProductionRef}},
         {"<ClipProjectItem ", "<MasterClip "}},
        {"track order", {{setSeqTrackOrder}}, kTracks},
    };
    for (const auto& c : cases)
        EXPECT_EQ(beginTagsFor(c.request), c.expected) << c.name;
}

TEST(FixProcessorList, EverythingAskedGivesTheFullListInPrecedenceOrder) {
    FixProject fix;
    // Every flag is raised at once, so this run also shows what happens to rows that several kinds
    // ask for.
    fix.actionKindPresent.assign(kPrProjActionKindCount, true);
    fix.globalActionRequested.assign(FixProject::kGlobalActionCount, true);
    const auto list = buildFixProcessorList(std::make_shared<ProjectInfosXML>(), fix);

    // Spells out a row in the format of rowsOf. For example row("Marker", "ObjectID", 3) gives
    // <Marker |</Marker>|ObjectID="|3.
    const auto row = [](const std::string& element, const std::string& id, int type) {
        return "<" + element + " |</" + element + ">|" + id + "=\"|" + std::to_string(type);
    };
    // Shared rows appear once: the component parameters serve three kinds and VideoClip serves
    // two. MasterClip is the exception, with one row among the un-merge tags and a second at the
    // very end for production references. Moving or merging rows changes which processor sees a
    // tag first, so the order is pinned in full.
    EXPECT_EQ(rowsOf(list), (std::vector<std::string>{
                                row("Media", "ObjectUID", 0),
                                row("FileProjectItem", "ObjectUID", 0),
                                row("Marker", "ObjectID", 3),
                                row("VideoComponentParam", "ObjectID", 0),
                                row("AudioComponentParam", "ObjectID", 1),
                                row("PointComponentParam", "ObjectID", 2),
                                row("ArbVideoComponentParam", "ObjectID", 3),
                                row("VideoMediaSource", "ObjectID", 0),
                                row("AudioMediaSource", "ObjectID", 1),
                                row("AudioSequenceSource", "ObjectID", 1),
                                row("VideoSequenceSource", "ObjectID", 0),
                                row("Sequence", "ObjectUID", 0),
                                row("MasterClip", "ObjectUID", 0),
                                row("SubClip", "ObjectID", 0),
                                row("ClipProjectItem", "ObjectUID", 0),
                                row("VideoClip", "ObjectID", 0),
                                row("AudioClip", "ObjectID", 1),
                                row("VideoTrackGroup", "ObjectID", 0),
                                row("AudioTrackGroup", "ObjectID", 1),
                                row("VideoClipTrack", "ObjectUID", 0),
                                row("AudioClipTrack", "ObjectUID", 1),
                                row("MasterClip", "ObjectUID", 0),
                            }));
    // An id ends at a quote followed by a space. In ObjectUID="merged" ClassID="c" this yields
    // merged, and it relies on another attribute following the id.
    for (const XML_TAG_PROCESSED& processor : list)
        EXPECT_EQ(processor.idEnd, "\" ") << processor.beginTag.Str();
}

// Contains lines for both processors under test: the component chain and the name concern
// un-merging, and the three Originating lines concern the production reference.
std::string masterClip(const std::string& uid, const std::string& name) {
    return "\t<MasterClip ObjectUID=\"" + uid +
           "\" ClassID=\"c\" Version=\"1\">\n"
           "\t\t<VideoComponentChain ObjectRef=\"7\"/>\n"
           "\t\t<Name>" +
           name +
           "</Name>\n"
           "\t\t<OriginatingProjectPath>/Projects/old.prproj</OriginatingProjectPath>\n"
           "\t\t<OriginatingProjectGuid>g-1</OriginatingProjectGuid>\n"
           "\t\t<OriginatingMasterClipID>42</OriginatingMasterClipID>\n"
           "\t</MasterClip>\n";
}

TEST(FixProcessorList, UnMergingAndRemovingProductionReferencesBothReachMasterClips) {
    FixProject fix;
    fix.globalActionRequested.at(FixProject::kFixProductionRef) = true;
    // The flag selects the un-merge rows, and the map entry further down tells them which clip to
    // change. This test needs both, because it checks the text and not just the list.
    fix.actionKindPresent.at(unMergeClips) = true;
    auto action = std::make_shared<UnMergeAction>();
    action->id = unMergeClips;
    // The original name is stored under the id of the master clip, and it is the name that clip
    // gets back.
    action->originalTrackItemName["merged"] = "Interview A";
    fix.idToAction[unMergeClips]["merged"] = action;
    auto list = buildFixProcessorList(std::make_shared<ProjectInfosXML>(), fix);

    const std::string output = dmtest::rewriteThrough(
        list, dmtest::projectXml(masterClip("merged", "Merged 1") + masterClip("plain", "Plain")));

    // On "merged" both rows leave their mark: the chain is gone and the name is "Interview A", and
    // the three Originating lines are gone as well. "plain" has no un-merge action and keeps its
    // chain and name, but it loses its Originating lines too, since the global action is not tied
    // to an id.
    EXPECT_EQ(output, "<PremiereData Version=\"3\">\n"
                      "\t<MasterClip ObjectUID=\"merged\" ClassID=\"c\" Version=\"1\">\n"
                      "\t\t<Name>Interview A</Name>\n"
                      "\t</MasterClip>\n"
                      "\t<MasterClip ObjectUID=\"plain\" ClassID=\"c\" Version=\"1\">\n"
                      "\t\t<VideoComponentChain ObjectRef=\"7\"/>\n"
                      "\t\t<Name>Plain</Name>\n"
                      "\t</MasterClip>\n"
                      "</PremiereData>\n");
    EXPECT_TRUE(fix.globalActions->at(FixProject::kFixProductionRef)->success);
}

} // namespace
