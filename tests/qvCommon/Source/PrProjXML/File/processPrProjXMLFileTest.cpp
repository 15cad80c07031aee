/*
 * Runs whole XML texts through a pass that reads line by line, offers some of the lines to a list
 * of tag processors and, when given an output stream, writes the lines back. The processors are
 * tried in list order and keep their state in the caller's vector, so a test can open one
 * beforehand and inspect it afterwards. Recording callbacks show who received which line, while a
 * progress callback reports the input bytes read after each line. Read and rewrite passes are held
 * to the same calls, the same progress and the same errors.
 */
#include "PrProjXML/File/processPrProjXMLFile.h"

#include "PrProjXML/Analysis/prprojXMLEffectParams.h"
#include "PrProjXML/File/prprojXMLConverter.h"
#include "PrProjXML/File/prprojXMLTools.h"
#include "PrProjXML/Index/ProjectInfosXML.h"
#include "PrProjXML/XML_Parsing/ComponentParamXMLInfos.h"
#include "support/FileContent.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

using testing::ElementsAre;

namespace {

using dmtest::readFile;
using dmtest::writeFile;

// Records, per processor, the lines its callback received; `edit` may change or drop a line.
struct Recorder {
    // The processors made here call back into this object, so it must outlive them and must not
    // move. A line is stored before `edit` runs, so `lines` holds the text as received, not as
    // changed.
    std::vector<std::string> lines;
    std::function<void(qvUtf8String&, bool&)> edit;

    XML_TAG_PROCESSED processor(const char* element, std::shared_ptr<ProjectInfosXML> project = nullptr) {
        return XML_TAG_PROCESSED(project, 0, std::string("<") + element + " ",
                                 std::string("</") + element + ">", "ObjectID=\"", "\" ",
                                 [this](std::shared_ptr<ProjectInfosXML>, int, qvUtf8String& line,
                                        const qvUtf8String&, bool, int&, bool& removeLine) {
                                     lines.push_back(line.Str());
                                     if (edit)
                                         edit(line, removeLine);
                                 });
    }
};

// One pass over `xml`; returns the output (rewrite pass) and the progress values.
class PassTest : public testing::Test {
protected:
    // Without `rewrite` the pass gets a null output and out.xml is not even created. Progress is
    // kept in a member rather than returned, so a test can still read it after the pass has
    // thrown; clearing it first lets one test run several passes.
    QvResult run(const std::string& xml, std::vector<XML_TAG_PROCESSED>& processors, bool rewrite = true) {
        writeFile(dir.file("in.xml"), xml);
        std::ifstream input(dir.file("in.xml"), std::ios::binary);
        std::ofstream output;
        if (rewrite)
            output.open(dir.file("out.xml"), std::ios::binary);
        progress.clear();
        const QvResult result = processPrProjXMLFile(input, rewrite ? &output : nullptr, processors,
                                                     [this](uint64_t read) { progress.push_back(read); });
        // Flushes what the stream still buffers, so that `output()` reads the complete file.
        output.close();
        return result;
    }
    std::string output() const { return readFile(dir.file("out.xml")); }

    dmtest::TempDir dir;
    std::vector<uint64_t> progress;
};

TEST_F(PassTest, EmptyListCopiesEveryLineAndEndsTheLastOne) {
    std::vector<XML_TAG_PROCESSED> none;
    const std::string xml = "<?xml?>\r\n\t<A ObjectID=\"1\" >\n\n\t\t<x/>\n</PremiereData>";
    ASSERT_FALSE(run(xml, none).isError);
    EXPECT_EQ(output(), xml + "\n");
    // After each line, the bytes read up to its end; the last line has no line end.
    EXPECT_THAT(progress, ElementsAre(9u, 28u, 29u, 36u, xml.size()));
}

TEST_F(PassTest, OnlyOneTabLinesTinyLinesAndLinesAfterAClaimAreOffered) {
    Recorder a;
    Recorder b;
    std::vector<XML_TAG_PROCESSED> processors = {a.processor("A"), b.processor("B")};
    // B is already open, as a previous pass may leave it.
    processors[1].inside = true;
    processors[1].currentId = "7";
    // B is open, yet `deep 1` passes it by, since it starts with two tabs and follows no claimed
    // line. The tiny `x` is offered and claimed, which makes `deep 2` eligible. The elements with
    // ids 1, 2 and 4 begin with no tab, with spaces, or with two tabs after an unclaimed line, so
    // only id 3 opens A. Lines that are not offered are still copied.
    const std::string xml = "\t\tdeep 1\n"
                            "x\n"
                            "\t\tdeep 2\n"
                            "\t</B>\n"
                            "\tplain\n"
                            "<A ObjectID=\"1\" >\n"
                            "  <A ObjectID=\"2\" >\n"
                            "\t\t<A ObjectID=\"4\" >\n"
                            "\t<A ObjectID=\"3\" >\n"
                            "\t\tinner A\n"
                            "\t</A>\n";
    ASSERT_FALSE(run(xml, processors).isError);
    EXPECT_THAT(b.lines, ElementsAre("x", "\t\tdeep 2", "\t</B>"));
    EXPECT_THAT(a.lines, ElementsAre("\t<A ObjectID=\"3\" >", "\t\tinner A", "\t</A>"));
    EXPECT_FALSE(processors[0].inside);
    EXPECT_FALSE(processors[1].inside);
    EXPECT_EQ(output(), xml);
}

TEST_F(PassTest, FirstClaimWinsAndAnEarlierProcessorInterruptsALaterOne) {
    Recorder outer;
    Recorder inner;
    Recorder twin;
    std::vector<XML_TAG_PROCESSED> processors = {inner.processor("Inner"), outer.processor("Outer"),
                                                 twin.processor("Outer")};
    // Outer stays open while Inner, earlier in the list, takes its own lines; once Inner closes,
    // `<w>` falls to Outer again. In the last element Inner is open and asked first, so the begin
    // line of Outer 4 is just an inner line to it. The twin has the markers of the processor
    // before it and so gets nothing.
    const std::string xml = "\t<Outer ObjectID=\"1\" >\n"
                            "\t\t<Inner ObjectID=\"2\" >\n"
                            "\t\t\t<v>1</v>\n"
                            "\t\t</Inner>\n"
                            "\t\t<w>2</w>\n"
                            "\t</Outer>\n"
                            "\t<Inner ObjectID=\"3\" >\n"
                            "\t\t<Outer ObjectID=\"4\" >\n"
                            "\t</Inner>\n";
    ASSERT_FALSE(run(xml, processors, false).isError);
    EXPECT_THAT(outer.lines, ElementsAre("\t<Outer ObjectID=\"1\" >", "\t\t<w>2</w>", "\t</Outer>"));
    EXPECT_THAT(inner.lines,
                ElementsAre("\t\t<Inner ObjectID=\"2\" >", "\t\t\t<v>1</v>", "\t\t</Inner>",
                            "\t<Inner ObjectID=\"3\" >", "\t\t<Outer ObjectID=\"4\" >", "\t</Inner>"));
    EXPECT_TRUE(twin.lines.empty());
}

TEST_F(PassTest, BeginMarkersCountAnywhereInTheLineWhateverTheirFirstByte) {
    Recorder clip;
    Recorder track;
    std::vector<std::string> attributeLines;
    std::vector<XML_TAG_PROCESSED> processors = {
        clip.processor("AudioClip"), track.processor("AudioClipTrack"),
        XML_TAG_PROCESSED(nullptr, 0, "Plain=\"", "</Q>", "Plain=\"", "\" ",
                          [&attributeLines](std::shared_ptr<ProjectInfosXML>, int, qvUtf8String& line,
                                            const qvUtf8String&, bool, int&,
                                            bool&) { attributeLines.push_back(line.Str()); })};
    // The first line is no begin line because it holds a `/>`, even though that belongs to another
    // element. In the second the marker is found after `<y>`. The space ending the `<AudioClip `
    // marker keeps it from matching `<AudioClipTrack `. `Plain="` serves as both begin marker and
    // id prefix, giving id 5.
    const std::string xml = "\t<x/><AudioClipTrack ObjectID=\"1\" >\n"
                            "\t<y><AudioClipTrack ObjectID=\"2\" >\n"
                            "\t</AudioClipTrack>\n"
                            "\t<AudioClip ObjectID=\"3\" >\n"
                            "\t</AudioClip>\n"
                            "\t<Q Plain=\"5\" >\n"
                            "\t</Q>\n";
    ASSERT_FALSE(run(xml, processors, false).isError);
    EXPECT_THAT(track.lines, ElementsAre("\t<y><AudioClipTrack ObjectID=\"2\" >", "\t</AudioClipTrack>"));
    EXPECT_THAT(clip.lines, ElementsAre("\t<AudioClip ObjectID=\"3\" >", "\t</AudioClip>"));
    EXPECT_THAT(attributeLines, ElementsAre("\t<Q Plain=\"5\" >", "\t</Q>"));
}

TEST_F(PassTest, CallbacksEditAndDropLinesOfARewrite) {
    Recorder clip;
    clip.edit = [](qvUtf8String& line, bool& removeLine) {
        if (line.Str().find("</Clip>") != std::string::npos)
            removeLine = true;
        else
            line.ReplaceString("old", "new");
    };
    std::vector<XML_TAG_PROCESSED> processors = {clip.processor("Clip")};
    const std::string xml = "\t<Clip ObjectID=\"1\" >\r\n\t\t<Path>old.mov</Path>\r\n\t</Clip>\r\n\t<old/>";
    ASSERT_FALSE(run(xml, processors).isError);
    // Only claimed lines are edited, so `<old/>` after the element keeps its name. Dropping the
    // end line removes it from the output but still closes the processor.
    EXPECT_EQ(output(), "\t<Clip ObjectID=\"1\" >\r\n\t\t<Path>new.mov</Path>\r\n\t<old/>\n");
    EXPECT_FALSE(processors[0].inside);
}

TEST_F(PassTest, AnalysisPassWritesNothing) {
    Recorder clip;
    std::vector<XML_TAG_PROCESSED> processors = {clip.processor("Clip")};
    ASSERT_FALSE(run("\t<Clip ObjectID=\"1\" >\n\t</Clip>\n", processors, false).isError);
    EXPECT_EQ(clip.lines.size(), 2u);
    EXPECT_FALSE(std::ifstream(dir.file("out.xml")).is_open());
}

TEST_F(PassTest, FailedWriteIsAnError) {
    // /dev/full opens normally and refuses every write for lack of space. A line of 1 MiB does not
    // fit in a usual stream buffer, so data has to reach the device.
    writeFile(dir.file("in.xml"), std::string(1 << 20, 'x') + "\n");
    std::ifstream input(dir.file("in.xml"), std::ios::binary);
    std::ofstream output("/dev/full", std::ios::binary);
    ASSERT_TRUE(output.is_open());
    std::vector<XML_TAG_PROCESSED> none;
    const QvResult result = processPrProjXMLFile(input, &output, none, [](uint64_t) {});
    EXPECT_TRUE(result.isError);
    EXPECT_EQ(result.messageText(), "Impossible to write Output XML Stream");
}

TEST_F(PassTest, CallbackExceptionsLeaveThePass) {
    std::vector<XML_TAG_PROCESSED> processors = {
        XML_TAG_PROCESSED(nullptr, 0, "<A ", "</A>", "ObjectID=\"", "\" ",
                          [](std::shared_ptr<ProjectInfosXML>, int, qvUtf8String&, const qvUtf8String&, bool,
                             int&, bool&) { throw std::runtime_error("bad value"); })};
    // An exception from a callback reaches the caller as it is; it is not turned into an error
    // QvResult.
    EXPECT_THROW(run("\t<A ObjectID=\"1\" >\n", processors), std::runtime_error);
}

struct PassCall {
    std::string line;
    std::string id;
    bool isBegin;
    int counter;
    bool operator==(const PassCall&) const = default;
};

// A <Clip> processor that records every call and counts the lines of each element in `counter`; it
// throws on the line `throwOn`.
struct CallRecorder {
    std::vector<PassCall> calls;
    std::string throwOn;

    XML_TAG_PROCESSED processor() {
        return XML_TAG_PROCESSED(nullptr, 0, "<Clip ", "</Clip>", "ObjectID=\"", "\" ",
                                 [this](std::shared_ptr<ProjectInfosXML>, int, qvUtf8String& line,
                                        const qvUtf8String& id, bool isBegin, int& counter, bool&) {
                                     // Checked before recording, so the failing line is missing
                                     // from `calls` and the last entry is the line before it.
                                     if (line.Str() == throwOn)
                                         throw std::runtime_error("bad value");
                                     calls.push_back({line.Str(), id.Str(), isBegin, counter++});
                                 });
    }
};

// Enough elements, lines nobody claims and one very long line for the lines to travel in many batches.
std::string manyElements(int count) {
    // Two head lines, five lines per element and one closing line without a line end. The 3 MiB
    // line sits inside element `count / 2`, which therefore yields four callback calls instead of
    // three; `<Other/>` and `<deep/>` yield none.
    std::string xml = "<?xml?>\n<PremiereData>\n";
    for (int i = 0; i < count; ++i) {
        xml += "\t<Clip ObjectID=\"" + std::to_string(i) + "\" >\n\t\t<v>" + std::to_string(i) + "</v>\n";
        if (i == count / 2)
            xml += "\t\t<Blob>" + std::string(3 << 20, 'b') + "</Blob>\n";
        xml += "\t</Clip>\n\t<Other/>\n\t\t<deep/>\n";
    }
    return xml + "</PremiereData>";
}

TEST_F(PassTest, ReadAndRewritePassesMakeTheSameCallsAndProgressOverManyBatches) {
    const std::string xml = manyElements(30000);
    CallRecorder reading;
    std::vector<XML_TAG_PROCESSED> readers = {reading.processor()};
    ASSERT_FALSE(run(xml, readers, false).isError);
    const std::vector<uint64_t> readProgress = progress;

    CallRecorder rewriting;
    std::vector<XML_TAG_PROCESSED> rewriters = {rewriting.processor()};
    ASSERT_FALSE(run(xml, rewriters, true).isError);
    EXPECT_EQ(output(), xml + "\n");

    // Three calls for each of the 30000 elements, plus one for the long line.
    EXPECT_EQ(reading.calls.size(), 90001u);
    EXPECT_TRUE(reading.calls == rewriting.calls);
    EXPECT_EQ(readProgress, progress);
    EXPECT_EQ(progress.size(), 2u + 30000u * 5u + 1u + 1u);
    EXPECT_EQ(progress.back(), xml.size());
    // Calls 0 to 2 belong to element 0, so index 3 is the begin line of element 1, with the
    // counter back at 0.
    EXPECT_EQ(reading.calls[3], (PassCall{"\t<Clip ObjectID=\"1\" >", "1", true, 0}));
    EXPECT_EQ(reading.calls.back(), (PassCall{"\t</Clip>", "29999", false, 2}));
}

TEST_F(PassTest, CallbackExceptionEndsEitherPassAtItsLine) {
    const std::string xml = manyElements(20000);
    for (const bool rewrite : {false, true}) {
        CallRecorder recorder;
        recorder.throwOn = "\t\t<v>15000</v>";
        std::vector<XML_TAG_PROCESSED> processors = {recorder.processor()};
        EXPECT_THROW(run(xml, processors, rewrite), std::runtime_error);
        EXPECT_EQ(recorder.calls.back(), (PassCall{"\t<Clip ObjectID=\"15000\" >", "15000", true, 0}));
        // Progress is reported up to the line before the failing one, not beyond: the two first lines,
        // five lines per element before it, the long line, and the element's begin line.
        EXPECT_EQ(progress.size(), 2u + 15000u * 5u + 1u + 1u);
    }
}

// Serves its text, then fails as a broken disk would.
class FailingBuffer : public std::streambuf {
public:
    // The read area points into `m_text`, so the string must not change or move once `setg` has
    // run.
    explicit FailingBuffer(std::string text) : m_text(std::move(text)) {
        setg(m_text.data(), m_text.data(), m_text.data() + m_text.size());
    }

protected:
    // Called when the text is used up. The standard istream read functions catch this and set
    // badbit, so a pass that only noticed the end of the lines would take it for a normal end of
    // input.
    int_type underflow() override { throw std::runtime_error("read error"); }

private:
    std::string m_text;
};

TEST_F(PassTest, UnreadableInputIsAnErrorOfEitherPassAfterTheLinesBeforeIt) {
    for (const bool rewrite : {false, true}) {
        // The text breaks off inside the third line. That fragment must not reach the callback,
        // hence two calls and not three.
        FailingBuffer buffer("\t<Clip ObjectID=\"1\" >\n\t\t<v>1</v>\n\t\t<v>");
        std::istream input(&buffer);
        std::ostringstream output;
        CallRecorder recorder;
        std::vector<XML_TAG_PROCESSED> processors = {recorder.processor()};
        const QvResult result =
            processPrProjXMLFile(input, rewrite ? &output : nullptr, processors, [](uint64_t) {});
        EXPECT_TRUE(result.isError);
        EXPECT_EQ(result.messageText(), "Impossible to read Input XML Stream");
        EXPECT_EQ(recorder.calls.size(), 2u);
    }
}

// A read pass over a real project fills records from the lines of the component-parameter elements.
TEST_F(PassTest, RealProjectParametersReachTheEffectReaders) {
    ASSERT_FALSE(prprojXMLConverter::convertPrprojToXML(dmtest::kRealProject, dir.file("real.xml")).isError);
    auto project = std::make_shared<ProjectInfosXML>();
    auto fill = [](std::shared_ptr<ProjectInfosXML> container, int, qvUtf8String& line,
                   const qvUtf8String& id, bool isBegin, int&, bool&) {
        // Each line of an element arrives with the same id and so finds the same record, created
        // by the first one. `initialised` is set from the begin line alone; the other fields come
        // from whichever line holds their tags.
        auto param = container->getOrCreateInMap<ComponentParamXMLInfos>(container->componentParamInfos, id);
        if (isBegin)
            param->initialised = true;
        prprojXMLTools::checkTagSimpleValue(line, "<Name>", "</Name>", param->Name);
        prprojXMLTools::checkTagSimpleValue(line, "<StartKeyframe>", "</StartKeyframe>",
                                            param->StartKeyframe);
        prprojXMLTools::checkTagSimpleValue(line, "<Keyframes>", "</Keyframes>", param->Keyframes);
    };
    std::vector<XML_TAG_PROCESSED> processors;
    // The three processors share one callback and one container, so all kinds of parameter end up
    // in the same map.
    for (const char* element : {"VideoComponentParam", "AudioComponentParam", "PointComponentParam"})
        processors.emplace_back(project, 0, std::string("<") + element + " ",
                                std::string("</") + element + ">", "ObjectID=\"", "\" ", fill);
    std::ifstream input(dir.file("real.xml"), std::ios::binary);
    std::ofstream output(dir.file("copy.xml"), std::ios::binary);
    const std::string xml = readFile(dir.file("real.xml"));
    ASSERT_FALSE(processPrProjXMLFile(input, &output, processors, [](uint64_t) {}).isError);
    output.close();

    // Equal bytes also require real.xml to end with a line end, since the pass would add a missing
    // one.
    EXPECT_EQ(readFile(dir.file("copy.xml")), xml);
    EXPECT_EQ(project->componentParamInfos.size(), 14u);
    // The map is read through a cast to the concrete record type, which is valid because `fill`
    // created the entries with that type.
    const auto balance =
        std::static_pointer_cast<ComponentParamXMLInfos>(project->componentParamInfos.at("105"));
    EXPECT_TRUE(balance->initialised);
    EXPECT_EQ(balance->Name, "Balance");
    EffectParamInfos<double> value;
    EXPECT_TRUE(prprojXMLTools::fillDoubleEffectParamInfosFromComponentParam("Panner", balance, value));
    EXPECT_DOUBLE_EQ(value.value, 0.5);
}

} // namespace
