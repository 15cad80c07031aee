/*
 * Converts between compressed project files and plain XML in both directions and compares the
 * results with what zlib itself reads or writes. The helpers build gzip and zlib streams, inflate
 * files independently of the converter and list a folder's entries. Most failure cases check three
 * things together: the exact message, an existing output left as it was, and no extra file in the
 * folder. The tests work in temporary folders, and the one that limits file sizes does so in a
 * child process.
 */
#include "PrProjXML/File/prprojXMLConverter.h"

#include "support/FileContent.h"
#include "support/NonProjectTexts.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

using dmtest::readFile;
using dmtest::writeFile;

using dmtest::kRealProject;
const std::string kBadArchive = "PrProj File Input seems not to be a good archive file : ";

// The content of a gzip file through zlib's own gzip reader.
std::string gunzip(const std::string& path) {
    // A read error ends the loop just as the end of the file does, so a damaged file gives the
    // part read so far. gzread also passes through data that is not gzip, so a result here does
    // not prove that the file was compressed.
    gzFile file = gzopen(path.c_str(), "rb");
    std::string content;
    char buffer[65536];
    int n;
    while ((n = gzread(file, buffer, sizeof buffer)) > 0)
        content.append(buffer, static_cast<size_t>(n));
    gzclose(file);
    return content;
}

std::string gzipBytes(const std::string& text) {
    z_stream zs{};
    // 15 is the largest window and the added 16 asks for a gzip wrapper instead of a zlib one.
    // deflateBound needs the initialised stream and gives enough room for a single Z_FINISH call;
    // the unused tail is cut off afterwards.
    deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, text.size()), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zs.avail_in = static_cast<uInt>(text.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

std::string zlibBytes(const std::string& text) {
    // compress2 takes the capacity in `size` and puts the real length there, which the resize then
    // uses.
    uLongf size = compressBound(text.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
              text.size(), Z_BEST_COMPRESSION);
    out.resize(size);
    return out;
}

// The smallest text a project may inflate to, around `body`.
std::string projectText(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<PremiereData Version=\"3\">\n" + body +
           "</PremiereData>\n";
}

std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, and the tests compare whole lists. Since every
    // entry is returned, a leftover temporary file makes them fail.
    std::sort(names.begin(), names.end());
    return names;
}

class prprojXMLConverterTest : public testing::Test {
protected:
    dmtest::TempDir dir;
};

TEST_F(prprojXMLConverterTest, RealProjectInflatesExactlyAndRoundTrips) {
    const std::string xmlPath = dir.file("project.xml");
    ASSERT_FALSE(prprojXMLConverter::convertPrprojToXML(kRealProject, xmlPath).isError);
    const std::string xml = readFile(xmlPath);
    EXPECT_EQ(xml, gunzip(kRealProject));
    EXPECT_GT(xml.size(), 700000u);

    const std::string again = dir.file("again.prproj");
    ASSERT_FALSE(prprojXMLConverter::convertXMLToPrproj(xmlPath, again).isError);
    // The two bytes that start every gzip file. The compressed bytes are not compared with the
    // original, as another deflate setting may give different ones for the same text.
    EXPECT_EQ(readFile(again).substr(0, 2), "\x1f\x8b");
    EXPECT_EQ(gunzip(again), xml);
    ASSERT_FALSE(prprojXMLConverter::convertPrprojToXML(again, dir.file("again.xml")).isError);
    EXPECT_EQ(readFile(dir.file("again.xml")), xml);
    EXPECT_THAT(entriesOf(dir.path()), testing::ElementsAre("again.prproj", "again.xml", "project.xml"));
}

TEST_F(prprojXMLConverterTest, ZlibFramingAndConcatenatedGzipMembersInflate) {
    // CRLF, a lone LF and a two-byte UTF-8 character must all come through unchanged.
    const std::string text = projectText("\t<Media ObjectUID=\"a\" >\r\n\xc3\xa9\n");
    writeFile(dir.file("zlib.prproj"), zlibBytes(text));
    ASSERT_FALSE(
        prprojXMLConverter::convertPrprojToXML(dir.file("zlib.prproj"), dir.file("zlib.xml")).isError);
    EXPECT_EQ(readFile(dir.file("zlib.xml")), text);

    const std::string first = projectText("first\n");
    // The lines before the body take 40 + 27 = 67 bytes, so the cut at 70 falls after `fir`.
    // Neither member is a whole project by itself; only the joined text is.
    writeFile(dir.file("two.prproj"), gzipBytes(first.substr(0, 70)) + gzipBytes(first.substr(70)));
    ASSERT_FALSE(prprojXMLConverter::convertPrprojToXML(dir.file("two.prproj"), dir.file("two.xml")).isError);
    EXPECT_EQ(readFile(dir.file("two.xml")), first);
}

TEST_F(prprojXMLConverterTest, EmptyXmlGivesAValidEmptyGzip) {
    writeFile(dir.file("empty.xml"), "");
    ASSERT_FALSE(
        prprojXMLConverter::convertXMLToPrproj(dir.file("empty.xml"), dir.file("empty.prproj")).isError);
    const std::string gz = readFile(dir.file("empty.prproj"));
    // An empty file would also inflate to nothing in `gunzip`, so the signature is what shows that
    // a real gzip stream was written.
    EXPECT_EQ(gz.substr(0, 2), "\x1f\x8b");
    EXPECT_EQ(gunzip(dir.file("empty.prproj")), "");
}

TEST_F(prprojXMLConverterTest, ExistingOutputIsReplaced) {
    // Far longer than the new text: overwriting without truncation would leave a tail of `z`.
    writeFile(dir.file("out.xml"), std::string(5000000, 'z'));
    writeFile(dir.file("in.prproj"), gzipBytes(projectText("short\n")));
    ASSERT_FALSE(prprojXMLConverter::convertPrprojToXML(dir.file("in.prproj"), dir.file("out.xml")).isError);
    EXPECT_EQ(readFile(dir.file("out.xml")), projectText("short\n"));
}

TEST_F(prprojXMLConverterTest, ProjectThatDoesNotInflateToItsEndIsAnErrorAndLeavesNoXml) {
    const std::string real = readFile(kRealProject);
    std::string damaged = real;
    for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 64; ++i)
        damaged[i] = static_cast<char>(~damaged[i]);
    std::string badCrc = real;
    // A gzip file ends with a four-byte checksum and a four-byte length, so this is the first
    // checksum byte. All the data still inflates and only the final check can tell.
    badCrc[badCrc.size() - 8] = static_cast<char>(~badCrc[badCrc.size() - 8]);
    // The cases break the stream at different points: header, data, checksum, last byte and beyond
    // the end. Uncompressed XML is refused too, although zlib's gzip reader would accept it, and
    // bytes after a complete stream are not ignored.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated-half", real.substr(0, real.size() / 2)},
        {"truncated-trailer", real.substr(0, real.size() - 1)},
        {"header-only", real.substr(0, 10)},
        {"damaged", damaged},
        {"bad-crc", badCrc},
        {"plain-xml", gunzip(kRealProject)},
        {"empty", ""},
        {"trailing-garbage", real + "garbage"},
    };
    for (const auto& c : cases) {
        dmtest::TempDir caseDir;
        const std::string project = caseDir.file("in.prproj");
        writeFile(project, c.bytes);
        const QvResult result = prprojXMLConverter::convertPrprojToXML(project, caseDir.file("out.xml"));
        EXPECT_TRUE(result.isError) << c.name;
        EXPECT_FALSE(result.isWarning) << c.name;
        EXPECT_EQ(result.messageText(), kBadArchive + project) << c.name;
        EXPECT_THAT(entriesOf(caseDir.path()), testing::ElementsAre("in.prproj")) << c.name;
    }
}

// Valid gzip of what is not a project: refused by name of what is missing, and no XML is left.
TEST_F(prprojXMLConverterTest, ContentThatIsNotAProjectIsAConversionError) {
    for (const dmtest::NonProjectText& c : dmtest::nonProjectTexts(gunzip(kRealProject))) {
        dmtest::TempDir caseDir;
        const std::string project = caseDir.file("in.prproj");
        writeFile(project, gzipBytes(c.text));
        // The gzip stream is intact here, so the refusal depends on the inflated text, and it must
        // come before this file is replaced.
        writeFile(caseDir.file("out.xml"), "earlier");
        const QvResult result = prprojXMLConverter::convertPrprojToXML(project, caseDir.file("out.xml"));
        EXPECT_TRUE(result.isError) << c.missing;
        EXPECT_EQ(result.messageText(), dmtest::notAProjectMessage(c.missing, project));
        EXPECT_EQ(readFile(caseDir.file("out.xml")), "earlier") << c.missing;
        EXPECT_THAT(entriesOf(caseDir.path()), testing::ElementsAre("in.prproj", "out.xml")) << c.missing;
    }
}

TEST_F(prprojXMLConverterTest, FailedConversionKeepsAnEarlierOutput) {
    writeFile(dir.file("out.xml"), "earlier");
    // The first 20000 bytes are intact, so the fault shows only once the stream breaks off.
    writeFile(dir.file("in.prproj"), readFile(kRealProject).substr(0, 20000));
    EXPECT_TRUE(prprojXMLConverter::convertPrprojToXML(dir.file("in.prproj"), dir.file("out.xml")).isError);
    EXPECT_EQ(readFile(dir.file("out.xml")), "earlier");
    EXPECT_THAT(entriesOf(dir.path()), testing::ElementsAre("in.prproj", "out.xml"));
}

TEST_F(prprojXMLConverterTest, MissingInputsAreErrorsAndTouchNoOutput) {
    const std::string missing = dir.file("missing.prproj");
    QvResult result = prprojXMLConverter::convertPrprojToXML(missing, dir.file("out.xml"));
    EXPECT_TRUE(result.isError);
    EXPECT_EQ(result.messageText(), "Can not open PrProj file : " + missing);
    // On Linux a folder can be opened for reading and fails only when read, yet it must give the
    // same message as a missing file.
    result = prprojXMLConverter::convertPrprojToXML(dir.path(), dir.file("out.xml"));
    EXPECT_EQ(result.messageText(), "Can not open PrProj file : " + dir.path());
    EXPECT_TRUE(entriesOf(dir.path()).empty());

    writeFile(dir.file("keep.prproj"), "original");
    // The input is missing, so the existing project must not be truncated or replaced.
    result = prprojXMLConverter::convertXMLToPrproj(dir.file("missing.xml"), dir.file("keep.prproj"));
    EXPECT_TRUE(result.isError);
    EXPECT_EQ(result.messageText(), "Error when convertingXML to Prproj - Impossible to open the in stream");
    EXPECT_EQ(readFile(dir.file("keep.prproj")), "original");
}

TEST_F(prprojXMLConverterTest, UnwritableOutputsAreErrors) {
    const std::string noFolder = dir.file("no/such/folder/out.xml");
    QvResult result = prprojXMLConverter::convertPrprojToXML(kRealProject, noFolder);
    EXPECT_TRUE(result.isError);
    EXPECT_EQ(result.messageText(), "Can not write XML file : " + noFolder);

    writeFile(dir.file("in.xml"), "<x/>\n");
    result = prprojXMLConverter::convertXMLToPrproj(dir.file("in.xml"), dir.file("no/such/out.prproj"));
    EXPECT_TRUE(result.isError);
    EXPECT_EQ(result.messageText(), "Error when convertingXML to Prproj - Impossible to open the out stream");
}

TEST_F(prprojXMLConverterTest, OutputThatIsTheInputItselfIsRefused) {
    const std::string project = dir.file("in.prproj");
    writeFile(project, readFile(kRealProject));
    // A hard link is the same file under another name, so comparing the paths would not reveal it.
    fs::create_hard_link(project, dir.file("link.xml"));
    EXPECT_EQ(prprojXMLConverter::convertPrprojToXML(project, dir.file("link.xml")).messageText(),
              "Can not write XML file : " + dir.file("link.xml"));
    EXPECT_EQ(prprojXMLConverter::convertXMLToPrproj(project, project).messageText(),
              "Error when convertingXML to Prproj - Impossible to open the out stream");
    EXPECT_EQ(readFile(project), readFile(kRealProject));
    EXPECT_THAT(entriesOf(dir.path()), testing::ElementsAre("in.prproj", "link.xml"));
}

// Runs in a child process whose files may not grow beyond 64 KiB: every write past that fails.
void convertUnderFileSizeLimit(const std::string& folder, const std::string& bigXml) {
    // By default this signal kills the process at the first write past the limit; ignored, it lets
    // the write fail with an error that the converter can report.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string xmlOut = folder + "/out.xml";
    const QvResult toXml = prprojXMLConverter::convertPrprojToXML(kRealProject, xmlOut);
    const QvResult toPrproj = prprojXMLConverter::convertXMLToPrproj(bigXml, folder + "/out.prproj");
    // Failed expectations in the child would not reach the parent, so all checks go into one value
    // that the exit code carries. `bigXml` lies outside `folder`, which must therefore end up
    // empty.
    const bool ok =
        toXml.messageText() == "Can not write XML file : " + xmlOut &&
        toPrproj.messageText() == "Error when convertingXML to Prproj - Impossible to write the out stream" &&
        entriesOf(folder).empty();
    _exit(ok ? 0 : 1);
}

TEST_F(prprojXMLConverterTest, FailedWritesAreErrorsAndLeaveNoPartialFile) {
    // Random bytes hardly compress, so the 1 MiB stays well above the 64 KiB limit as gzip too.
    // The fixed seed gives the same bytes on every run.
    std::string noise(1 << 20, '\0');
    std::mt19937 generator(7);
    for (char& c : noise)
        c = static_cast<char>(generator());
    const std::string bigXml = dir.file("noise.xml");
    writeFile(bigXml, noise);
    fs::create_directory(dir.file("out"));
    // In this style the child starts the test binary anew and repeats the lines above, so the
    // large file is written before the limit takes effect.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(convertUnderFileSizeLimit(dir.file("out"), bigXml), testing::ExitedWithCode(0), "");
}

} // namespace
