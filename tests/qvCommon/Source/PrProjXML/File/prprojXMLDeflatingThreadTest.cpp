/*
 * Checks that a project can be compressed while its XML is still being written. A
 * prprojXMLGrowingFile links the two sides: a writer feeds it through a std::ostream, and the
 * deflating thread, created first, follows it into out.prproj. The serial converter supplies the
 * bytes to compare with. Where a test has a writer, it lives in its own block, so that the writing
 * has ended, by commit or by destruction, before outcome() is asked for.
 */
#include "PrProjXML/File/prprojXMLDeflatingThread.h"

#include "PrProjXML/File/prprojXMLConverter.h"
#include "PrProjXML/File/prprojXMLGrowingFileWriter.h"
#include "support/FileContent.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using dmtest::readFile;

class DeflatingThreadTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(
            prprojXMLConverter::convertPrprojToXML(dmtest::kRealProject, dir.file("real.xml")).isError);
        xml = readFile(dir.file("real.xml"));
    }

    dmtest::TempDir dir;
    std::string xml;
};

// Uneven pieces, flushed one by one, cross the deflater's input blocks anywhere: the project is the one
// deflated from the complete file.
TEST_F(DeflatingThreadTest, AProjectDeflatedBehindItsWriterIsByteIdenticalToTheSerialOne) {
    ASSERT_FALSE(
        prprojXMLConverter::convertXMLToPrproj(dir.file("real.xml"), dir.file("serial.prproj")).isError);
    prprojXMLGrowingFile corrected;
    prprojXMLDeflatingThread deflating(corrected, dir.file("out.prproj"));
    {
        prprojXMLGrowingFileWriter writer(dir.file("corrected.xml"), corrected);
        std::ostream output(&writer);
        // Piece lengths run 1, 10, 37, 118 and so on, because at advances by the old length before
        // piece grows. The last piece can reach past the text, so std::min cuts that write to what
        // is left.
        for (size_t at = 0, piece = 1; at < xml.size(); at += piece, piece = piece * 3 + 7) {
            output.write(xml.data() + at, static_cast<std::streamsize>(std::min(piece, xml.size() - at)));
            output.flush();
        }
        ASSERT_TRUE(writer.commit());
    }
    ASSERT_FALSE(deflating.outcome().isError);
    EXPECT_EQ(readFile(dir.file("out.prproj")), readFile(dir.file("serial.prproj")));
}

TEST_F(DeflatingThreadTest, AFailedWritingIsAReadErrorAndLeavesNoProject) {
    prprojXMLGrowingFile corrected;
    prprojXMLDeflatingThread deflating(corrected, dir.file("out.prproj"));
    {
        prprojXMLGrowingFileWriter writer(dir.file("corrected.xml"), corrected);
        std::ostream output(&writer);
        // Without a commit, the writer's destruction at the end of this block counts as a failed
        // writing, even though the whole text went through the stream.
        output << xml;
    }
    EXPECT_EQ(deflating.outcome().messageText(),
              "Error when convertingXML to Prproj - Impossible to read the in stream");
    EXPECT_FALSE(dmtest::exists(dir.file("out.prproj")));
}

// A run that ends before its XML writer even started must not wait for ever.
TEST_F(DeflatingThreadTest, DestructionEndsAnXmlNobodyWrites) {
    prprojXMLGrowingFile corrected;
    { const prprojXMLDeflatingThread deflating(corrected, dir.file("out.prproj")); }
    EXPECT_TRUE(corrected.outcome().isError);
    EXPECT_FALSE(dmtest::exists(dir.file("out.prproj")));
}

} // namespace
