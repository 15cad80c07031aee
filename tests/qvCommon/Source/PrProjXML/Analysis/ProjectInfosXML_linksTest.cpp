/*
 * Exercises addFilteredLinksToTrackItems, which turns the link groups of a sequence into weak
 * references between matching track items. A small builder fills two stores under the same ids, an
 * index of parsed elements and an analysis result, so that a test can make the two disagree. Items
 * and groups have to be in place before run(), and linksOf then reads the outcome back as plain
 * ids. The last test takes generated project XML instead and checks that every link has its
 * counterpart.
 */
#include "PrProjXML/Analysis/ProjectInfos.h"
#include "PrProjXML/Index/ProjectInfosXML.h"
#include "PrProjXML/XML_Parsing/ClipTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/PersistentGroupXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceXMLInfos.h"
#include "qvCommon/Source/PrProjXML/ProjectAnalysisXML.h"
#include "support/ProjectGenerator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// One sequence "S" whose link groups and track items are set up record by record.
class LinkProject {
public:
    // No XML is parsed here, so the initialised flags that mark a record as read are set by hand.
    LinkProject() {
        m_sequence = m_index.getOrCreateInMap<SequenceXMLInfos>(m_index.sequencesInfos, "S");
        m_sequence->initialised = true;
        m_infos.getOrCreateSequenceInfos("S");
        // Sharing one project item makes any two default items count as the same clip.
        m_shared = m_infos.getOrCreateProjectItemInfos("shared");
    }

    // A track item of the analysis (over the shared project item unless told otherwise) with its element.
    std::shared_ptr<TrackItemInfos> item(const std::string& id, int64_t end = 200,
                                         bool withProjectItem = true) {
        // The element goes into the index and the item into the analysis; the common id is what
        // ties them together.
        auto element = m_index.getOrCreateInMap<ClipTrackItemXMLInfos>(m_index.clipTrackItemInfos, id);
        element->initialised = true;
        auto item = std::make_shared<TrackItemInfos>();
        item->objectId = id;
        // Default items cover the same range, 100 to 200, so a test has to change something to
        // make two of them differ.
        item->start = 100;
        item->end = end;
        if (withProjectItem)
            item->projectItem_ref = m_shared;
        // The map holds the same object that is returned, so changes a test makes through the
        // pointer before run() take effect.
        m_infos.objectIDToTrackItemInfos[id] = item;
        return item;
    }

    // An element that was read but whose track item is not in the analysis.
    void readElementOnly(const std::string& id) {
        // Leaves objectIDToTrackItemInfos without an entry for this id, which makes the lookup
        // during run() fail.
        m_index.getOrCreateInMap<ClipTrackItemXMLInfos>(m_index.clipTrackItemInfos, id)->initialised = true;
    }

    void group(const std::string& id, const std::vector<std::string>& members) {
        auto group = m_index.getOrCreateInMap<PersistentGroupXMLInfos>(m_index.persistentGroupInfos, id);
        group->initialised = true;
        // A member not announced earlier gets an element here whose initialised flag this class
        // leaves unset; the "unread" entry below relies on that. Member order matters, because the
        // expected links follow it.
        for (const std::string& member : members)
            group->trackItems.push_back(
                m_index.getOrCreateInMap<ClipTrackItemXMLInfos>(m_index.clipTrackItemInfos, member));
        m_sequence->persistentGroups.push_back(group);
    }

    void run() { m_index.addFilteredLinksToTrackItems(m_infos); }

private:
    ProjectInfosXML m_index;
    ProjectInfos m_infos;
    std::shared_ptr<SequenceXMLInfos> m_sequence;
    std::shared_ptr<ProjectItemInfos> m_shared;
};

// Keeps order and repeats, since tests check both. The linked items must still be alive, because
// the result of lock() is used directly; in LinkProject the analysis map keeps them so.
std::vector<std::string> linksOf(const std::shared_ptr<TrackItemInfos>& item) {
    std::vector<std::string> ids;
    for (const auto& link : item->filteredLinkedTrackItems)
        ids.push_back(link.lock()->objectId.Str());
    return ids;
}

} // namespace

// An item receives the other members of its group and not itself: A1, the middle one, gets V and
// then A2.
TEST(FilteredLinks, PiecesOfOneClipAreLinkedBothWaysInGroupOrder) {
    LinkProject project;
    const auto v = project.item("V");
    const auto a1 = project.item("A1");
    const auto a2 = project.item("A2");
    project.group("G", {"V", "A1", "A2"});
    project.run();
    EXPECT_THAT(linksOf(v), ElementsAre("A1", "A2"));
    EXPECT_THAT(linksOf(a1), ElementsAre("V", "A2"));
    EXPECT_THAT(linksOf(a2), ElementsAre("V", "A1"));
}

TEST(FilteredLinks, OnlyTheSamePieceOfTheSameClipIsKept) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(TrackItemInfos&);
        bool linked;
    };
    // V keeps its defaults while A is altered in one property: "trimmed end" leaves A at 100 to
    // 150 against 100 to 200 for V. The direction row works as long as the default of
    // isSpeedReversed differs from false.
    const std::vector<Case> cases = {
        {"trimmed end", [](TrackItemInfos& a) { a.end = 150; }, false},
        {"other speed", [](TrackItemInfos& a) { a.speed = "0.5"; }, false},
        {"other direction", [](TrackItemInfos& a) { a.isSpeedReversed = false; }, false},
        {"other project item", [](TrackItemInfos& a) { a.projectItem_ref.reset(); }, false},
        {"identical", [](TrackItemInfos&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkProject project;
        const auto v = project.item("V");
        const auto a = project.item("A");
        // Has to come before run(), which compares the items as they are at that moment.
        c.change(*a);
        project.group("G", {"V", "A"});
        project.run();
        EXPECT_EQ(linksOf(v).size(), c.linked ? 1u : 0u);
        EXPECT_EQ(linksOf(a).size(), c.linked ? 1u : 0u);
    }
}

// Two items that both lack a project item still match, unlike the case above where one of the two
// lacks it. Sharing two groups gives the pair two links, so repeats are not merged.
TEST(FilteredLinks, ItemsWithoutProjectItemsAndPairsInTwoGroups) {
    LinkProject project;
    const auto v = project.item("V", 200, false);
    const auto a = project.item("A", 200, false);
    project.group("link", {"V", "A"});
    project.group("group", {"A", "V"});
    project.run();
    EXPECT_THAT(linksOf(v), ElementsAre("A", "A"));
    EXPECT_THAT(linksOf(a), ElementsAre("V", "V"));
}

TEST(FilteredLinks, MissingItemsAreLoggedAndUnreadEntriesSkipped) {
    dmtest::LogCapture capture(QV_LOG_WARN);
    LinkProject project;
    const auto v = project.item("V");
    project.readElementOnly("gone");
    // V is found, "unread" is passed over without a message, and "gone" has an element but no
    // track item.
    project.group("G", {"V", "unread", "gone"});
    project.run();
    EXPECT_THAT(linksOf(v), IsEmpty());
    std::vector<std::string> messages;
    for (const dmtest::LoggedLine& line : dmtest::loggedLines())
        messages.push_back(line.function + ": " + line.message);
    const std::string tail = " in map objectIDToTrackItemInfos (probably linked item has been deleted but "
                             "still in link tag in prproj xml) - ID: ";
    // The first message names V, the item whose partner is missing, and not the partner. The
    // second comes when "gone" itself is looked up.
    EXPECT_THAT(messages,
                ElementsAre("addFilteredLinksToTrackItems: Could not found linked track item" + tail + "V",
                            "addFilteredLinksToTrackItems: Could not found track item" + tail + "gone"));
}

TEST(FilteredLinks, LinksOfAStreamedProjectAreSymmetric) {
    dmtest::ProjectGenerator::Shape shape;
    shape.bins = 1;
    shape.clipsPerBin = 4;
    shape.sequences = 2;
    shape.videoTracks = 1;
    shape.audioTracks = 1;
    shape.itemsPerTrack = 3;
    const dmtest::Analysis analysis(dmtest::ProjectGenerator(shape).xml());
    size_t links = 0;
    for (const auto& [id, item] : analysis.infos.objectIDToTrackItemInfos)
        for (const auto& linkRef : item->filteredLinkedTrackItems) {
            const auto partner = linkRef.lock();
            // Stops the test before a null partner is dereferenced below.
            ASSERT_NE(partner, nullptr);
            ++links;
            EXPECT_THAT(linksOf(partner), testing::Contains(id.Str()))
                << id.Str() << " -> " << partner->objectId.Str();
        }
    // Without this the test would pass even if no links were made, as the loops would check
    // nothing.
    EXPECT_GT(links, 0u);
}
