/*
 * Checks the readers for media sources and sequence sources, the records that link to a medium or
 * to a sequence. Snippets are read with the media and source tables registered together, so a
 * source can be followed to a medium read in the same pass. Media sources and sequence sources
 * live in separate maps, and a reference creates a placeholder that a later element with the same
 * id fills. The tests cover fields and defaults, shared and late targets, equal ids in both maps,
 * and the order of the table.
 */
#include "PrProjXML/XML_Parsing/prprojXML_SourceInfos.h"

#include "PrProjXML/XML_Parsing/MediaSourceXMLInfos.h"
#include "PrProjXML/XML_Parsing/MediaXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceSourceXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceXMLInfos.h"
#include "PrProjXML/XML_Parsing/prprojXML_MediaInfos.h"
#include "qvCommon/Source/PrProjXML/XML_Parsing/XMLSnippet.h"

#include <gtest/gtest.h>

using dmtest::element;
using dmtest::recordOf;

namespace {

// The media table is needed by MediaReadAfterItsSourceFillsThePlaceholder, where a Media element
// must be read for the source's reference to become valid.
std::shared_ptr<ProjectInfosXML> readSources(const std::string& xml) {
    return dmtest::readWith({prprojXML::addAllMediaInfosToList, prprojXML::addAllSourceInfosToList}, xml);
}

// Shared by the three media source kinds, which must give the same values from the same text.
// ProxyMedia comes after Media on purpose: its name ends in "Media", and it must fill proxyMedia
// without replacing m1 as the medium. The duration is beyond the 32-bit range.
const std::vector<std::string> kMediaSourceLines = {"<MediaSource Version=\"4\">",
                                                    "\t<Media ObjectURef=\"m1\"/>",
                                                    "</MediaSource>",
                                                    "<OriginalDuration>10973491200000000</OriginalDuration>",
                                                    "<StartBoundary>100</StartBoundary>",
                                                    "<EndBoundary>200</EndBoundary>",
                                                    "<BoundariesAreHard>false</BoundariesAreHard>",
                                                    "<ProxyMedia ObjectURef=\"m2\"/>"};

TEST(SourceInfos, MediaSourceKinds) {
    struct Case {
        const char* element;
        bool isData;
    };
    // Case is named in each entry so that the loop can deduce the type of the braced list. Video
    // and audio sources aren't distinguished in the record; isData marks the data source alone.
    for (const Case c :
         {Case{"VideoMediaSource", false}, Case{"AudioMediaSource", false}, Case{"DataMediaSource", true}}) {
        SCOPED_TRACE(c.element);
        const auto project = readSources(element(c.element, "ObjectID", "64", kMediaSourceLines));
        const auto source = recordOf<MediaSourceXMLInfos>(project->mediaSourcesInfos, "64");
        ASSERT_NE(source, nullptr);
        EXPECT_TRUE(source->initialised);
        EXPECT_EQ(source->isData, c.isData);
        EXPECT_EQ(source->originalDuration, 10973491200000000);
        EXPECT_EQ(source->startBoundary, 100);
        EXPECT_EQ(source->endBoundary, 200);
        EXPECT_FALSE(source->boundariesAreHard);
        EXPECT_EQ(source->media.lock(), recordOf<MediaXMLInfos>(project->mediasInfos, "m1"));
        EXPECT_EQ(source->proxyMedia.lock(), recordOf<MediaXMLInfos>(project->mediasInfos, "m2"));
        // A media source must not leave a record in the map for sequence sources, which uses the
        // same ObjectID attribute.
        EXPECT_TRUE(project->sequenceSourcesInfos.empty());
    }
}

// The video source carries each field and the audio source nothing but its reference, so one read
// covers both the values and the defaults.
TEST(SourceInfos, SequenceSourcesOfBothKindsShareOneMap) {
    const auto project = readSources(
        element("VideoSequenceSource", "ObjectID", "48",
                {"<SequenceSource Version=\"4\">", "\t<Sequence ObjectURef=\"seq1\"/>", "</SequenceSource>",
                 "<OriginalDuration>67711597052593</OriginalDuration>", "<StartBoundary>5</StartBoundary>",
                 "<EndBoundary>9</EndBoundary>", "<BoundariesAreHard>false</BoundariesAreHard>",
                 "<ProxyMedia ObjectURef=\"m2\"/>"}) +
        element("AudioSequenceSource", "ObjectID", "49", {"<Sequence ObjectURef=\"seq1\"/>"}));
    ASSERT_EQ(project->sequenceSourcesInfos.size(), 2u);
    const auto video = recordOf<SequenceSourceXMLInfos>(project->sequenceSourcesInfos, "48");
    const auto audio = recordOf<SequenceSourceXMLInfos>(project->sequenceSourcesInfos, "49");
    EXPECT_TRUE(video->initialised);
    EXPECT_TRUE(audio->initialised);
    // Both sources name seq1, so they must share one placeholder. It stays uninitialised because
    // no Sequence element is read here.
    const auto sequence = recordOf<SequenceXMLInfos>(project->sequencesInfos, "seq1");
    ASSERT_NE(sequence, nullptr);
    EXPECT_FALSE(sequence->initialised);
    EXPECT_EQ(video->sequence.lock(), sequence);
    EXPECT_EQ(audio->sequence.lock(), sequence);
    EXPECT_EQ(video->originalDuration, 67711597052593);
    EXPECT_EQ(video->startBoundary, 5);
    EXPECT_EQ(video->endBoundary, 9);
    EXPECT_FALSE(video->boundariesAreHard);
    EXPECT_EQ(video->proxyMedia.lock(), recordOf<MediaXMLInfos>(project->mediasInfos, "m2"));
    // Defaults of a source without these lines: duration 0, both boundaries -1 and hard
    // boundaries. The video source reads false for the last one, which proves that the line is
    // really evaluated.
    EXPECT_EQ(audio->originalDuration, 0);
    EXPECT_EQ(audio->startBoundary, -1);
    EXPECT_EQ(audio->endBoundary, -1);
    EXPECT_TRUE(audio->boundariesAreHard);
}

// The source comes first and its medium second. The empty Media reference in between must neither
// clear the link to m1 nor create a record with an empty id, hence the single entry in
// mediasInfos.
TEST(SourceInfos, MediaReadAfterItsSourceFillsThePlaceholder) {
    const auto project = readSources(element("VideoMediaSource", "ObjectID", "64",
                                             {"<Media ObjectURef=\"m1\"/>", "<Media ObjectURef=\"\"/>"}) +
                                     element("Media", "ObjectUID", "m1", {"<Title>Clip</Title>"}));
    const auto source = recordOf<MediaSourceXMLInfos>(project->mediaSourcesInfos, "64");
    EXPECT_EQ(source->startBoundary, -1);
    EXPECT_EQ(source->endBoundary, -1);
    EXPECT_TRUE(source->boundariesAreHard);
    const auto media = recordOf<MediaXMLInfos>(project->mediasInfos, "m1");
    EXPECT_EQ(source->media.lock(), media);
    EXPECT_TRUE(media->initialised);
    EXPECT_EQ(media->title, "Clip");
    // The reference becomes valid because the Media element filled the placeholder that the source
    // already pointed at.
    EXPECT_TRUE(project->isRefValid(source->media, false));
    EXPECT_EQ(project->mediasInfos.size(), 1u);
}

// An id may be pending in both maps when it isn't yet known whether it names a sequence source or
// a media source. Reading the AudioMediaSource settles it: the record in mediaSourcesInfos becomes
// valid and the one in sequenceSourcesInfos stays a placeholder. Callers can therefore tell the
// kind from which reference is valid.
TEST(SourceInfos, AClipSourcePlaceholderIsInitialisedOnlyInItsOwnMap) {
    auto project = std::make_shared<ProjectInfosXML>();
    const auto asSequence =
        project->getOrCreateInMap<SequenceSourceXMLInfos>(project->sequenceSourcesInfos, "12");
    const auto asMedia = project->getOrCreateInMap<MediaSourceXMLInfos>(project->mediaSourcesInfos, "12");
    std::vector<XML_TAG_PROCESSED> list;
    prprojXML::addAllSourceInfosToList(project, list);
    ASSERT_FALSE(dmtest::streamXML(element("AudioMediaSource", "ObjectID", "12", {}), list).isError);
    // isRefValid is given weak references, as the records hold them, so the shared pointers are
    // wrapped. asMedia and asSequence keep the objects alive meanwhile.
    EXPECT_TRUE(project->isRefValid(std::weak_ptr<MediaSourceXMLInfos>(asMedia), false));
    EXPECT_FALSE(project->isRefValid(std::weak_ptr<SequenceSourceXMLInfos>(asSequence), false));
}

TEST(SourceInfos, TableRowsAndRegistration) {
    const auto project = std::make_shared<ProjectInfosXML>();
    std::vector<XML_TAG_PROCESSED> list;
    prprojXML::addAllSourceInfosToList(project, list);
    // The sequence source rows come before the media source rows, and each identifies its record
    // by ObjectID. The list was empty, so the table starts at position 0.
    dmtest::expectRows(list, 0,
                       {{"<VideoSequenceSource ", "</VideoSequenceSource>", "ObjectID=\"", 0},
                        {"<AudioSequenceSource ", "</AudioSequenceSource>", "ObjectID=\"", 1},
                        {"<VideoMediaSource ", "</VideoMediaSource>", "ObjectID=\"", 0},
                        {"<AudioMediaSource ", "</AudioMediaSource>", "ObjectID=\"", 1},
                        {"<DataMediaSource ", "</DataMediaSource>", "ObjectID=\"", 2}},
                       project);
    // Five rows are numbered 0 to 4, which makes 5 the first number without a row.
    dmtest::expectUnknownRows([&](int row) { return prprojXML::getSourceInfos(project, row); }, {5, -1});
}

} // namespace
