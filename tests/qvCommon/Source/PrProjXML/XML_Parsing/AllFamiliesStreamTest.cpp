// One pass of every tag family over whole projects: a real one and a generated one.
#include "PrProjXML/Analysis/prprojXMLGetProjectInfos.h"
#include "PrProjXML/File/prprojXMLConverter.h"
#include "PrProjXML/XML_Parsing/AudioStreamXMLInfos.h"
#include "PrProjXML/XML_Parsing/BinProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/ComponentChainXMLInfos.h"
#include "PrProjXML/XML_Parsing/ComponentParamXMLInfos.h"
#include "PrProjXML/XML_Parsing/FilterComponentXMLInfos.h"
#include "PrProjXML/XML_Parsing/MarkerXMLInfos.h"
#include "PrProjXML/XML_Parsing/MarkersXMLInfos.h"
#include "PrProjXML/XML_Parsing/MasterClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/MediaSourceXMLInfos.h"
#include "PrProjXML/XML_Parsing/MediaXMLInfos.h"
#include "PrProjXML/XML_Parsing/PersistentGroupXMLInfos.h"
#include "PrProjXML/XML_Parsing/PreviewsMediaSerializerXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceSourceXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceXMLInfos.h"
#include "PrProjXML/XML_Parsing/SubClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/TrackGroupXMLInfos.h"
#include "PrProjXML/XML_Parsing/TrackXMLInfos.h"
#include "PrProjXML/XML_Parsing/TransitionTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/VideoStreamXMLInfos.h"
#include "qvCommon/Source/PrProjXML/XML_Parsing/XMLSnippet.h"
#include "support/FileContent.h"
#include "support/ProjectGenerator.h"
#include "support/TestData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

using testing::IsEmpty;

namespace {

using dmtest::readFile;

// One map of the index, held as a member pointer so that one loop can visit them all, with the
// element names whose records go into it. The name is both the key in IdsByMap and the label in
// failure messages.
struct MapKinds {
    const char* name;
    TagXMLInfosMap ProjectInfosXML::*map;
    std::vector<std::string> elements;
};

// An element name may stand under one map only: elementIdsOf turns the table round, and a second
// entry would overwrite the first. If an element is left out while its map is listed, its filled
// records show up as extra ids in initialisedIdsOf.
const std::vector<MapKinds> kMaps = {
    {"binProjectItemsInfos",
     &ProjectInfosXML::binProjectItemsInfos,
     {"RootProjectItem", "BinProjectItem", "SmartBinProjectItem"}},
    {"fileProjectItemsInfos", &ProjectInfosXML::fileProjectItemsInfos, {"FileProjectItem"}},
    {"clipProjectItemsInfos",
     &ProjectInfosXML::clipProjectItemsInfos,
     {"ClipProjectItem", "StyleProjectItem", "PresetProjectItem"}},
    {"masterClipsInfos", &ProjectInfosXML::masterClipsInfos, {"MasterClip"}},
    {"markersInfos", &ProjectInfosXML::markersInfos, {"Markers"}},
    {"markerInfos", &ProjectInfosXML::markerInfos, {"Marker"}},
    {"componentChainInfos",
     &ProjectInfosXML::componentChainInfos,
     {"VideoComponentChain", "AudioComponentChain"}},
    {"filterComponentInfos",
     &ProjectInfosXML::filterComponentInfos,
     {"VideoFilterComponent", "AudioFilterComponent", "VideoClipComponent"}},
    {"componentParamInfos",
     &ProjectInfosXML::componentParamInfos,
     {"VideoComponentParam", "AudioComponentParam", "PointComponentParam", "ArbVideoComponentParam"}},
    {"clipsInfos",
     &ProjectInfosXML::clipsInfos,
     {"VideoClip", "AudioClip", "TranscriptClip", "RemixClip", "DataClip"}},
    {"sequenceSourcesInfos",
     &ProjectInfosXML::sequenceSourcesInfos,
     {"VideoSequenceSource", "AudioSequenceSource"}},
    {"sequencesInfos", &ProjectInfosXML::sequencesInfos, {"Sequence"}},
    {"trackGroupsInfos",
     &ProjectInfosXML::trackGroupsInfos,
     {"VideoTrackGroup", "AudioTrackGroup", "DataTrackGroup"}},
    {"trackInfos",
     &ProjectInfosXML::trackInfos,
     {"VideoClipTrack", "AudioClipTrack", "CaptionDataClipTrack", "AudioMixTrack"}},
    {"transitionTrackItemInfos",
     &ProjectInfosXML::transitionTrackItemInfos,
     {"VideoTransitionTrackItem", "AudioTransitionTrackItem"}},
    {"clipTrackItemInfos",
     &ProjectInfosXML::clipTrackItemInfos,
     {"VideoClipTrackItem", "AudioClipTrackItem"}},
    {"persistentGroupInfos", &ProjectInfosXML::persistentGroupInfos, {"PersistentGroup", "Link"}},
    {"subClipInfos", &ProjectInfosXML::subClipInfos, {"SubClip"}},
    {"mediaSourcesInfos",
     &ProjectInfosXML::mediaSourcesInfos,
     {"VideoMediaSource", "AudioMediaSource", "DataMediaSource"}},
    {"mediasInfos", &ProjectInfosXML::mediasInfos, {"Media"}},
    {"videoStreamInfos", &ProjectInfosXML::videoStreamInfos, {"VideoStream", "CaptioningStream"}},
    {"audioStreamInfos", &ProjectInfosXML::audioStreamInfos, {"AudioStream"}},
    {"previewsMediaSerializerInfos",
     &ProjectInfosXML::previewsMediaSerializerInfos,
     {"PreviewMediaSerializer"}},
};

using IdsByMap = std::map<std::string, std::set<std::string>>;

// The ids of the elements that the XML text holds at its first level, by the map they belong to.
IdsByMap elementIdsOf(const std::string& xml) {
    std::map<std::string, std::string> mapOfElement;
    for (const MapKinds& kinds : kMaps)
        for (const std::string& element : kinds.elements)
            mapOfElement[element] = kinds.name;
    IdsByMap ids;
    std::istringstream in(xml);
    for (std::string line; std::getline(in, line);) {
        // One tab before the bracket means first level; deeper lines have another tab in that
        // place and fail the prefix test. A line that closes itself is dropped as well.
        if (line.rfind("\t<", 0) != 0 || line.find("/>") != std::string::npos)
            continue;
        // In a begin line for Media the blank is at position 7, and substr(2, 5) gives the name.
        // An end line has no blank, so nameEnd is npos and the count wraps to a huge value; substr
        // then takes the rest of the line and cannot throw, because the prefix test proved two
        // characters. Such lines are dropped below.
        const size_t nameEnd = line.find(' ');
        const auto found = mapOfElement.find(line.substr(2, nameEnd - 2));
        if (nameEnd == std::string::npos || found == mapOfElement.end())
            continue;
        // The leading blank makes the match start at a whole attribute name. Which attribute is
        // present depends on the element, for example ObjectUID for MasterClip and ObjectID for
        // SubClip.
        for (const char* attribute : {" ObjectID=\"", " ObjectUID=\""}) {
            const size_t start = line.find(attribute);
            if (start != std::string::npos) {
                const size_t idStart = start + std::string(attribute).size();
                ids[found->second].insert(line.substr(idStart, line.find('"', idStart) - idStart));
            }
        }
    }
    return ids;
}

// Counterpart of elementIdsOf, taken from the index. Placeholders, made when an id is referred to
// before or without its element, are left out. A map with no filled record gets no key at all, as
// in elementIdsOf, so the two results can be compared directly.
IdsByMap initialisedIdsOf(const ProjectInfosXML& project) {
    IdsByMap ids;
    for (const MapKinds& kinds : kMaps)
        for (const auto& [id, record] : project.*kinds.map)
            if (record->initialised)
                ids[kinds.name].insert(id.Str());
    return ids;
}

using RefVisitor = std::function<void(const std::string& what, const std::weak_ptr<TagXMLInfos>& ref)>;

// The cast is unchecked, so T has to be the class whose records the map holds. Callers name it
// explicitly because it cannot be deduced from a lambda.
template <typename T>
void visitAll(const TagXMLInfosMap& map, const std::function<void(const T&)>& visit) {
    for (const auto& entry : map)
        visit(static_cast<const T&>(*entry.second));
}

// Passes on every entry, including one that is empty or whose target is gone, so that the visitor
// can fail on it.
template <typename T>
void visitList(const std::string& what, const std::vector<std::weak_ptr<T>>& refs,
               const RefVisitor& visitor) {
    for (const auto& ref : refs)
        visitor(what, ref);
}

// Like visitList for entries that carry an index; the index is dropped, since only the target
// matters here.
template <typename T>
void visitIndexed(const std::string& what, const std::vector<std::pair<int, std::weak_ptr<T>>>& refs,
                  const RefVisitor& visitor) {
    for (const auto& entry : refs)
        visitor(what, entry.second);
}

// Every reference that is set in a record of the index, except a clip's two source references, which
// name one id in two maps.
void visitReferences(const ProjectInfosXML& project, const RefVisitor& visitor) {
    // expired() is also true for a reference that was never set, so the guard lets a clip item
    // without a master clip pass. Fields visited without such a guard, such as both of a sub
    // clip's, are required: an empty one reaches the visitor and fails there.
    visitAll<ClipProjectItemXMLInfos>(project.clipProjectItemsInfos, [&](const auto& r) {
        if (!r.masterClip.expired())
            visitor("clip item master clip", r.masterClip);
    });
    visitAll<MasterClipXMLInfos>(project.masterClipsInfos, [&](const auto& r) {
        visitList("master clip clips", r.clips, visitor);
        visitList("master clip audio chains", r.audioComponentChains, visitor);
        visitList("master clip items", r.clipProjectItems, visitor);
        visitList("master clip sub clips", r.subClips, visitor);
        if (!r.videoComponentChain.expired())
            visitor("master clip video chain", r.videoComponentChain);
    });
    visitAll<ClipXMLInfos>(project.clipsInfos, [&](const auto& r) {
        if (!r.markers.expired())
            visitor("clip markers", r.markers);
        if (!r.originalChildClip.expired())
            visitor("clip original child", r.originalChildClip);
    });
    visitAll<SubClipXMLInfos>(project.subClipInfos, [&](const auto& r) {
        visitor("sub clip clip", r.clip);
        visitor("sub clip master clip", r.masterClip);
    });
    visitAll<MarkersXMLInfos>(project.markersInfos,
                              [&](const auto& r) { visitList("markers", r.markers, visitor); });
    visitAll<ComponentChainXMLInfos>(project.componentChainInfos, [&](const auto& r) {
        visitList("chain components", r.components, visitor);
    });
    visitAll<FilterComponentXMLInfos>(project.filterComponentInfos, [&](const auto& r) {
        visitList("component params", r.params, visitor);
        visitList("component sub components", r.subComponents, visitor);
        visitList("component sub clips", r.subClips, visitor);
        if (!r.parentStyle.expired())
            visitor("component parent style", r.parentStyle);
    });
    visitAll<MediaXMLInfos>(project.mediasInfos, [&](const auto& r) {
        if (!r.videoStream.expired())
            visitor("media video stream", r.videoStream);
        if (!r.audioStream.expired())
            visitor("media audio stream", r.audioStream);
    });
    // A clip's source id makes a record in both the media source and the sequence source map, and
    // one of the two stays a placeholder. That one has no media to refer to, so only filled
    // records are visited; the sequence sources below need the same test.
    visitAll<MediaSourceXMLInfos>(project.mediaSourcesInfos, [&](const auto& r) {
        if (r.initialised)
            visitor("media source media", r.media);
    });
    visitAll<SequenceSourceXMLInfos>(project.sequenceSourcesInfos, [&](const auto& r) {
        if (r.initialised)
            visitor("sequence source sequence", r.sequence);
    });
    visitAll<SequenceXMLInfos>(project.sequencesInfos, [&](const auto& r) {
        visitList("sequence track groups", r.trackGroups, visitor);
        visitList("sequence groups", r.persistentGroups, visitor);
    });
    visitAll<TrackGroupXMLInfos>(project.trackGroupsInfos, [&](const auto& r) {
        visitIndexed("group tracks", r.tracks, visitor);
        visitIndexed("group previews", r.previews, visitor);
    });
    visitAll<TrackXMLInfos>(project.trackInfos, [&](const auto& r) {
        visitIndexed("track clip items", r.clipItems, visitor);
        visitIndexed("track transitions", r.transitionItems, visitor);
    });
    visitAll<ClipTrackItemXMLInfos>(project.clipTrackItemInfos, [&](const auto& r) {
        visitor("item components", r.components);
        visitor("item sub clip", r.subClip);
        if (!r.headTransition.expired())
            visitor("item head transition", r.headTransition);
        if (!r.tailTransition.expired())
            visitor("item tail transition", r.tailTransition);
    });
    visitAll<PreviewsMediaSerializerXMLInfos>(project.previewsMediaSerializerInfos,
                                              [&](const auto& r) { visitor("preview media", r.media); });
    visitAll<PersistentGroupXMLInfos>(project.persistentGroupInfos, [&](const auto& r) {
        visitList("group track items", r.trackItems, visitor);
    });
}

// Runs the whole analysis table over the file once, without output, and returns the filled index.
// A wrong count or a read error is recorded with EXPECT, so the index still comes back and the
// caller's checks run too.
std::shared_ptr<ProjectInfosXML> streamAllFamilies(const std::string& xmlPath) {
    auto project = std::make_shared<ProjectInfosXML>();
    project->fillPrProIDs = true;
    std::vector<XML_TAG_PROCESSED> list;
    prprojXMLGetProjectInfos::addAllTagProcessorsToList(project, list);
    // Fixed total over all families: adding or removing a row means changing it here.
    EXPECT_EQ(list.size(), 49u);
    std::ifstream input(xmlPath, std::ios::binary);
    EXPECT_FALSE(processPrProjXMLFile(input, nullptr, list, [](uint64_t) {}).isError);
    return project;
}

// Compares two separate readings of one converted project: a plain line scan of its text and the
// index filled by the processors. Every visited reference must then lead to a live record, though
// that may be a placeholder.
TEST(AllFamiliesStream, RealProjectReadsEveryElementAndResolvesEveryReferenceToOne) {
    dmtest::TempDir dir;
    const std::string xmlPath = dir.file("project.xml");
    ASSERT_FALSE(prprojXMLConverter::convertPrprojToXML(dmtest::kRealProject, xmlPath).isError);
    const std::string xml = readFile(xmlPath);
    const auto project = streamAllFamilies(xmlPath);

    // Each element of the file is read, and only those: a record that stays a placeholder names an
    // element the file does not hold.
    const IdsByMap elements = elementIdsOf(xml);
    EXPECT_EQ(initialisedIdsOf(*project), elements);
    // Pins real counts, so the equality above cannot hold merely because both sides came back
    // empty.
    EXPECT_EQ(elements.at("sequencesInfos").size(), 1u);
    EXPECT_EQ(elements.at("clipTrackItemInfos").size(), 3u);

    size_t references = 0;
    // ASSERT_NE returns from this lambda only. That protects the dereference after it, while the
    // walk goes on with the next reference.
    visitReferences(*project, [&](const std::string& what, const std::weak_ptr<TagXMLInfos>& ref) {
        ++references;
        const auto target = ref.lock();
        ASSERT_NE(target, nullptr) << what;
        EXPECT_EQ(project->isRefValid(ref, false), target->initialised) << what;
    });
    // Guards against a walk that visited next to nothing and so checked nothing.
    EXPECT_GT(references, 50u);

    // Known chains of the real project.
    const auto item = dmtest::recordOf<ClipProjectItemXMLInfos>(project->clipProjectItemsInfos,
                                                                "00f7f5fa-8294-4640-b3d3-4b1c4fe1b442");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name, "video maquetas");
    EXPECT_TRUE(project->isRefValid(item->masterClip, true));
    const auto sequence =
        dmtest::recordOf<SequenceXMLInfos>(project->sequencesInfos, "90b9a44d-f408-4616-b5d0-d48bf905137a");
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->name, "video maquetas 2");
    ASSERT_EQ(sequence->trackGroups.size(), 2u);
    for (const auto& groupRef : sequence->trackGroups) {
        // Has to stop the test on failure, since the group is dereferenced right after.
        ASSERT_TRUE(project->isRefValid(groupRef, true));
        const auto group = groupRef.lock();
        for (const auto& [index, track] : group->tracks)
            EXPECT_TRUE(project->isRefValid(track, true)) << index;
    }
    const auto videoGroup = dmtest::recordOf<TrackGroupXMLInfos>(project->trackGroupsInfos, "77");
    EXPECT_EQ(videoGroup->type, 1);
    EXPECT_EQ(videoGroup->frameRect.width(), 1280);
    EXPECT_EQ(videoGroup->frameRect.height(), 720);
    const auto videoItem = dmtest::recordOf<ClipTrackItemXMLInfos>(project->clipTrackItemInfos, "99");
    EXPECT_EQ(videoItem->start, 1262874412800);
    EXPECT_TRUE(project->isRefValid(videoItem->subClip, true));
}

// Stricter than the test on the real project: reading must log nothing at warning level, a
// placeholder is not accepted as the target of a visited reference, and the number of ids per map
// must match what the generator reports.
TEST(AllFamiliesStream, GeneratedProjectResolvesEveryReference) {
    const dmtest::ProjectGenerator generator(dmtest::ProjectGenerator::Shape{});
    const std::map<std::string, size_t>& counts = generator.elementCounts();
    for (const MapKinds& kinds : kMaps)
        for (const std::string& element : kinds.elements) {
            // These two clip kinds are exempt; every other element in the table has to occur at
            // least once, so that no map goes untested.
            if (element == "TranscriptClip" || element == "RemixClip")
                continue;
            EXPECT_GT(counts.count(element), 0u) << element << " is not generated";
        }
    EXPECT_GE(counts.at("ClipProjectItem"), 300u);
    EXPECT_GE(counts.at("BinProjectItem"), 5u);

    dmtest::TempDir dir;
    const std::string xmlPath = dir.file("generated.xml");
    dmtest::writeFile(xmlPath, generator.xml());
    // Has to be live before the pass starts, or warnings from reading would be missed.
    dmtest::LogCapture capture(QV_LOG_WARN);
    const auto project = streamAllFamilies(xmlPath);
    EXPECT_THAT(capture.messages(), IsEmpty());

    const IdsByMap elements = elementIdsOf(generator.xml());
    EXPECT_EQ(initialisedIdsOf(*project), elements);
    for (const MapKinds& kinds : kMaps) {
        // Sets drop repeated ids, so the sizes agree with the sum only when ids are unique across
        // all kinds of a map: a VideoClip and an AudioClip with one id would count once in
        // clipsInfos. Kinds that were not generated add 0.
        size_t expected = 0;
        for (const std::string& element : kinds.elements)
            expected += counts.count(element) ? counts.at(element) : 0;
        EXPECT_EQ(elements.count(kinds.name) ? elements.at(kinds.name).size() : 0u, expected) << kinds.name;
    }

    size_t references = 0;
    visitReferences(*project, [&](const std::string& what, const std::weak_ptr<TagXMLInfos>& ref) {
        ++references;
        EXPECT_TRUE(project->isRefValid(ref, true)) << what;
    });
    EXPECT_GT(references, 10000u);
    // A clip's source id has a placeholder in the map of the other source kind; exactly one is real.
    for (const auto& [id, record] : project->clipsInfos) {
        const auto& clip = static_cast<const ClipXMLInfos&>(*record);
        // Unequal bools mean exactly one is true, so two filled sources fail just as two
        // placeholders do.
        EXPECT_NE(project->isRefValid(clip.mediaSource, false),
                  project->isRefValid(clip.sequenceSource, false))
            << id;
    }
    // Asked again because the validity checks above ran after the first look at the log.
    EXPECT_THAT(capture.messages(), IsEmpty());
}

} // namespace
