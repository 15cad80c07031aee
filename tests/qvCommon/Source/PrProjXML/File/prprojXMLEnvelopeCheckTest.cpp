/*
 * Feeds good and damaged XML texts to the envelope check and compares the message it gives back,
 * which is empty for an accepted file. The check looks for three things in turn: an XML
 * declaration at the start, a PremiereData element right after it, and the closing tag at the end.
 * A table covers hand-made contents, and a generated project is then cut after each of its lines
 * but the last.
 */
#include "PrProjXML/File/prprojXMLEnvelopeCheck.h"

#include "support/FileContent.h"
#include "support/ProjectGenerator.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace std::string_literals;

namespace {

const std::string kProject = "/work/p.prproj";
// The messages below are built from this string and kProject, so both must stay defined above
// them: globals of one source file are initialised in the order of their definitions.
const std::string kNotAProject = "PrProj File Input is not a Premiere project, it lacks ";
const std::string kNoDeclaration = kNotAProject + "the XML declaration at its start : " + kProject;
const std::string kNoElement =
    kNotAProject + "a <PremiereData element after its XML declaration : " + kProject;
const std::string kNoEnd = kNotAProject + "</PremiereData> at its end : " + kProject;

// The content is read from project.xml, while kProject is passed separately and is the path that
// the refusal messages name.
std::string checked(const std::string& content) {
    dmtest::TempDir dir;
    dmtest::writeFile(dir.file("project.xml"), content);
    return prprojXMLEnvelopeCheck::check(dir.file("project.xml"), kProject).messageText();
}

std::string smallProject() {
    dmtest::ProjectGenerator::Shape shape;
    shape.bins = 1;
    shape.clipsPerBin = 2;
    shape.sequences = 1;
    shape.videoTracks = 1;
    shape.audioTracks = 1;
    shape.itemsPerTrack = 1;
    return dmtest::ProjectGenerator(shape).xml();
}

} // namespace

// Only the first missing part is reported. A declaration alone lacks both the element and the end,
// yet the expected message is the one about the element.
TEST(prprojXMLEnvelopeCheck, ContentThatIsNotAProjectNamesWhatIsMissing) {
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";
    const std::string big(100000, 'x');
    // The fixed seed makes these 8192 bytes the same in every run, so a failure can be repeated.
    std::string noise(8192, '\0');
    std::mt19937 generator(9);
    for (char& c : noise)
        c = static_cast<char>(generator());
    // The row with NULs after the end needs the s suffix on its literal: as a plain C string it
    // would stop at the first NUL and add nothing.
    const struct {
        const char* name;
        std::string content;
        std::string message; // "" when accepted
    } cases[] = {
        {"smallest project", declaration + "<PremiereData></PremiereData>", ""},
        {"white space around",
         declaration + "\r\n\t<PremiereData Version=\"3\">\n" + big + "</PremiereData>\n\n", ""},
        {"nothing", "", kNoDeclaration},
        {"white space only", " \n", kNoDeclaration},
        {"NUL bytes", std::string(5000, '\0'), kNoDeclaration},
        {"random bytes", noise, kNoDeclaration},
        {"element without declaration", "<PremiereData Version=\"3\">\n</PremiereData>\n", kNoDeclaration},
        {"byte-order mark first", "\xEF\xBB\xBF" + declaration + "<PremiereData>\n</PremiereData>",
         kNoDeclaration},
        {"declaration never closed", "<?xml version=\"1.0\"\n" + big, kNoDeclaration},
        {"processing instruction of another name", "<?xml-stylesheet ?><PremiereData></PremiereData>",
         kNoDeclaration},
        {"declaration alone", declaration, kNoElement},
        {"another element", declaration + "<Project>\n</PremiereData>", kNoElement},
        {"longer element name", declaration + "<PremiereDataX>\n</PremiereData>", kNoElement},
        {"element after other text", declaration + "text<PremiereData>\n</PremiereData>", kNoElement},
        {"no end", declaration + "<PremiereData Version=\"3\">\n" + big, kNoEnd},
        {"NULs after the end", declaration + "<PremiereData>\n</PremiereData>" + "\0\0"s, kNoEnd},
        {"text after the end", declaration + "<PremiereData>\n</PremiereData>\n<x/>", kNoEnd},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checked(c.content), c.message) << c.name;
}

TEST(prprojXMLEnvelopeCheck, AProjectCutAtAnyLineIsRefused) {
    const std::string project = smallProject();
    EXPECT_EQ(checked(project), "");
    size_t cuts = 0;
    // The loop stops at the newline that ends the project, where end + 1 equals the size and the
    // cut would be the whole text. The generated project therefore has to finish with a newline.
    for (size_t end = project.find('\n'); end + 1 < project.size(); end = project.find('\n', end + 1)) {
        const std::string cut = project.substr(0, end + 1);
        // A cut no longer than the offset of the element holds none of it. If the element starts
        // at offset 40, the 40-byte cut expects kNoElement, and the next one, which contains the
        // element's line, expects kNoEnd.
        EXPECT_EQ(checked(cut), end + 1 <= project.find("<PremiereData") ? kNoElement : kNoEnd) << cut.size();
        ++cuts;
    }
    // Guards against a loop that passes because it hardly ran, for example if the generated
    // project became very short.
    EXPECT_GT(cuts, 50u);
}

TEST(prprojXMLEnvelopeCheck, AnUnreadableFileIsAnError) {
    EXPECT_EQ(prprojXMLEnvelopeCheck::check("/nonexistent/x.xml", kProject).messageText(),
              "Can not read XML file : /nonexistent/x.xml");
}
