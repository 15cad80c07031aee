/*
 * Checks that the XML of a project can be read while a background thread is still inflating it.
 * The inflating object owns the thread's work and exposes the growing file through xml(), which a
 * reader follows to its end. The serial converter gives the reference, both for the text and for
 * the error of a damaged project.
 */
#include "PrProjXML/File/prprojXMLInflatingThread.h"

#include "PrProjXML/File/prprojXMLConverter.h"
#include "PrProjXML/File/prprojXMLGrowingFileReader.h"
#include "support/FileContent.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dmtest::readFile;
using dmtest::writeFile;

// The bytes a reader gets until the end of the XML; `failed` when that end was a failure.
std::string everythingFollowed(const prprojXMLGrowingFile& xml, bool& failed) {
    prprojXMLGrowingFileReader reader(xml);
    std::string text;
    std::string block(65536, '\0');
    ssize_t n;
    // A short block is not the end here: the loop goes on until read returns 0, or a negative
    // value for a failure.
    while ((n = reader.read(reinterpret_cast<unsigned char*>(block.data()), block.size())) > 0)
        text.append(block, 0, static_cast<size_t>(n));
    failed = n < 0;
    return text;
}

TEST(InflatingThread, AReaderFollowsTheWholeXmlWhileItIsInflated) {
    dmtest::TempDir dir;
    ASSERT_FALSE(
        prprojXMLConverter::convertPrprojToXML(dmtest::kRealProject, dir.file("serial.xml")).isError);
    std::string followed;
    // Starts as true, so the check below passes only if the reader really reported a good end.
    bool failed = true;
    {
        const prprojXMLInflatingThread inflating(dmtest::kRealProject, dir.file("project.xml"));
        followed = everythingFollowed(inflating.xml(), failed);
        EXPECT_FALSE(inflating.xml().outcome().isError);
    }
    EXPECT_FALSE(failed);
    EXPECT_EQ(followed, readFile(dir.file("serial.xml")));
    EXPECT_EQ(readFile(dir.file("project.xml")), followed);
}

// The outcome is the serial conversion's error, and no XML is left.
TEST(InflatingThread, AProjectCutShortEndsTheXmlWithTheConversionError) {
    dmtest::TempDir dir;
    const std::string real = readFile(dmtest::kRealProject);
    // Keeping only the first half leaves a compressed stream that breaks off before its end.
    writeFile(dir.file("cut.prproj"), real.substr(0, real.size() / 2));
    const QvResult serial =
        prprojXMLConverter::convertPrprojToXML(dir.file("cut.prproj"), dir.file("serial.xml"));
    ASSERT_TRUE(serial.isError);
    {
        const prprojXMLInflatingThread inflating(dir.file("cut.prproj"), dir.file("project.xml"));
        EXPECT_EQ(inflating.xml().outcome().messageText(), serial.messageText());
    }
    // Looked at after the inflating object is gone, once its work on the file is over.
    EXPECT_FALSE(dmtest::exists(dir.file("project.xml")));
}

} // namespace
