/*
 * Feeds lines of XML to a single tag processor and checks which ones it claims, what its callback
 * receives and how its state moves. A line goes in through `update`, which decides and calls back
 * in one step, or through `claim` and a later `deliver`, which split the two. The open flag,
 * current id and counter stay in the processor between lines, so the order of the lines decides
 * each result.
 */
#include "PrProjXML/File/XML_TAG_PROCESSED.h"

#include "PrProjXML/Index/ProjectInfosXML.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing::ElementsAre;

namespace {

struct Call {
    std::string line;
    std::string id;
    bool isBegin;
    int counter;
    bool operator==(const Call&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Call& c) {
    return os << "{" << c.line << ", " << c.id << ", " << c.isBegin << ", " << c.counter << "}";
}

// A processor for <Clip> elements whose callback records its calls and counts lines in `counter`.
struct ClipProcessor {
    std::vector<Call> calls;
    std::shared_ptr<ProjectInfosXML> project = std::make_shared<ProjectInfosXML>();
    // The callback captures `this`, so a ClipProcessor must stay where it was built. `project` is
    // declared first because this initialiser reads it.
    XML_TAG_PROCESSED processor{project,
                                5,
                                "<Clip ",
                                "</Clip>",
                                "ObjectID=\"",
                                "\" ",
                                [this](std::shared_ptr<ProjectInfosXML> container, int type,
                                       qvUtf8String& line, const qvUtf8String& id, bool isBegin, int& counter,
                                       bool&) {
                                    EXPECT_EQ(container, project);
                                    EXPECT_EQ(type, 5);
                                    calls.push_back({line.Str(), id.Str(), isBegin, counter});
                                    ++counter;
                                }};

    // Returns whether the line was claimed. The text goes in as a local copy, and the removal flag
    // is not looked at afterwards.
    bool offer(const char* text) {
        qvUtf8String line = text;
        bool removeLine = false;
        return processor.update(line, removeLine);
    }
};

TEST(XML_TAG_PROCESSED, ElementLinesReachTheCallbackFromBeginToEnd) {
    ClipProcessor p;
    EXPECT_FALSE(p.offer("\t<Other ObjectID=\"1\" >"));
    EXPECT_TRUE(p.offer("\t<Clip ObjectID=\"12\" ClassID=\"x\">"));
    EXPECT_TRUE(p.offer("\t\t<Name>A</Name>"));
    EXPECT_TRUE(p.offer("\t</Clip>"));
    EXPECT_FALSE(p.processor.inside);
    EXPECT_EQ(p.processor.counter, 0);
    // A line like this one was claimed while the element was open; after the end line it belongs
    // to no element.
    EXPECT_FALSE(p.offer("\t\t<Name>B</Name>"));
    EXPECT_THAT(p.calls,
                ElementsAre(Call{"\t<Clip ObjectID=\"12\" ClassID=\"x\">", "12", true, 0},
                            Call{"\t\t<Name>A</Name>", "12", false, 1}, Call{"\t</Clip>", "12", false, 2}));
}

// A pass may claim a line ahead of its callback: the claim alone moves the state, and the callback
// later gets the id it is handed, whatever element the processor has moved on to.
TEST(XML_TAG_PROCESSED, ClaimMovesTheStateAndDeliverRunsTheCallback) {
    using Claim = XML_TAG_PROCESSED::Claim;
    ClipProcessor p;
    const std::vector<std::string> lines = {"\t<Clip ObjectID=\"1\" >", "\t\t<v/>", "\t</Clip>",
                                            "\t<Clip ObjectID=\"2\" >", "\t<Clip Other=\"\" >"};
    std::vector<Claim> claims;
    // The flag passed to `claim` is true for exactly the lines that hold `<Clip `: 0, 3 and 4.
    for (size_t i = 0; i < lines.size(); ++i)
        claims.push_back(p.processor.claim(lines[i], i == 0 || i >= 3));
    EXPECT_THAT(claims,
                ElementsAre(Claim::Begin, Claim::Inner, Claim::End, Claim::Begin, Claim::BeginWithoutId));
    EXPECT_TRUE(p.processor.inside);
    EXPECT_EQ(p.processor.currentId, "2");
    EXPECT_TRUE(p.calls.empty());

    for (size_t i = 0; i < 3; ++i) {
        qvUtf8String line = lines[i];
        bool removeLine = false;
        p.processor.deliver(claims[i], line, "1", removeLine);
    }
    // Delivering the End claim put the counter back to 0 after its callback had seen 2.
    EXPECT_EQ(p.processor.counter, 0);
    EXPECT_THAT(p.calls, ElementsAre(Call{lines[0], "1", true, 0}, Call{lines[1], "1", false, 1},
                                     Call{lines[2], "1", false, 2}));
}

TEST(XML_TAG_PROCESSED, SelfClosingLineIsNeverABeginLine) {
    ClipProcessor p;
    // The id here is well formed, so only the `/>` keeps the line from opening an element. Inside
    // element 4 the same line is an ordinary inner line and carries id 4, not 3.
    EXPECT_FALSE(p.offer("\t\t<Clip ObjectID=\"3\" />"));
    EXPECT_TRUE(p.calls.empty());
    EXPECT_TRUE(p.offer("\t<Clip ObjectID=\"4\" >"));
    EXPECT_TRUE(p.offer("\t\t<Clip ObjectID=\"3\" />"));
    EXPECT_EQ(p.processor.currentId, "4");
    EXPECT_EQ(p.calls.back(), (Call{"\t\t<Clip ObjectID=\"3\" />", "4", false, 1}));
}

TEST(XML_TAG_PROCESSED, BeginLineWithoutIdIsClaimedAndChangesNothing) {
    ClipProcessor p;
    EXPECT_TRUE(p.offer("\t<Clip Version=\"1\">"));
    EXPECT_FALSE(p.processor.inside);
    EXPECT_TRUE(p.calls.empty());

    EXPECT_TRUE(p.offer("\t<Clip ObjectID=\"8\" >"));
    EXPECT_TRUE(p.offer("\t\t<In>1</In>"));
    // An empty id, and below it an id whose closing quote is not followed by a space, both count
    // as no id: the lines are claimed without a callback, so the counter stays at 2.
    EXPECT_TRUE(p.offer("\t\t<Clip ObjectID=\"\" >"));
    EXPECT_TRUE(p.offer("\t\t<Clip ObjectID=\"9\">"));
    EXPECT_TRUE(p.processor.inside);
    EXPECT_EQ(p.processor.currentId, "8");
    EXPECT_EQ(p.processor.counter, 2);
    EXPECT_EQ(p.calls.size(), 2u);
}

TEST(XML_TAG_PROCESSED, BeginLineHoldingEndMarkerStaysOpenAndNestedBeginRestarts) {
    ClipProcessor p;
    EXPECT_TRUE(p.offer("\t<Clip ObjectID=\"1\" ></Clip>"));
    EXPECT_TRUE(p.processor.inside);
    EXPECT_TRUE(p.offer("\t\t<x/>"));
    EXPECT_TRUE(p.offer("\t\t<Clip ObjectID=\"2\" >"));
    // The nested begin line set the counter back to 0 and its own callback raised it to 1. Nesting
    // depth is not kept, so the single end line below closes the element.
    EXPECT_EQ(p.processor.counter, 1);
    EXPECT_TRUE(p.offer("\t\t</Clip>"));
    EXPECT_FALSE(p.processor.inside);
    EXPECT_THAT(p.calls,
                ElementsAre(Call{"\t<Clip ObjectID=\"1\" ></Clip>", "1", true, 0},
                            Call{"\t\t<x/>", "1", false, 1}, Call{"\t\t<Clip ObjectID=\"2\" >", "2", true, 0},
                            Call{"\t\t</Clip>", "2", false, 1}));
}

TEST(XML_TAG_PROCESSED, TracesBeginAndEndLines) {
    dmtest::LogCapture capture(QV_LOG_TRACE);
    ClipProcessor p;
    p.offer("\t<Clip ObjectID=\"1\" >");
    p.offer("\t</Clip>");
    EXPECT_THAT(capture.messages(), testing::IsSupersetOf({"Tag begin  : <Clip  - \t<Clip ObjectID=\"1\" >",
                                                           "Tag end : </Clip>"}));
}

TEST(XML_TAG_PROCESSED, CopiesShareTheContainer) {
    ClipProcessor p;
    const XML_TAG_PROCESSED copy = p.processor;
    EXPECT_EQ(copy.projectInfosXML, p.project);
    // The three owners are the fixture, its processor and the copy; the callback holds only a raw
    // `this`.
    EXPECT_EQ(p.project.use_count(), 3);
}

} // namespace
