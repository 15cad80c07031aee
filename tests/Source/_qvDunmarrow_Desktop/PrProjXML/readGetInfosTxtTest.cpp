/*
 * Checks how a text list of clip paths is turned into actions, and which camera formats are
 * reported for it. The fixture writes the list into its own folder and has readGetInfosTxt fill
 * its two vectors, which keep the clips read before an error. The clips themselves need not exist,
 * as only their names matter.
 */
#include "PrProjXML/readGetInfosTxt.h"

#include "support/FileContent.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class GetInfosList : public testing::Test {
protected:
    dmtest::TempDir dir;
    std::vector<GetInfosAction> actions;
    std::vector<KX_MEDIA_FORMAT> formats;

    QvResult read(const std::string& content) {
        dmtest::writeFile(dir.file("list.txt"), content);
        return readGetInfosTxt(dir.file("list.txt"), actions, formats);
    }
};

std::string lines(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += "/clips/" + std::to_string(i) + ".braw\n";
    return text;
}

} // namespace

TEST_F(GetInfosList, EveryNonEmptyLineIsAClipAsWritten) {
    ASSERT_FALSE(
        read("\n/a/one.R3D\n\n/a/two.braw\r\nC:\\clips\\three.BRAW\n/a/four.mov\n/a/five.braw").isError);
    ASSERT_EQ(actions.size(), 5u);
    // The carriage return stays in the second path, so that name no longer ends in ".braw" and its
    // format is unknown. Extensions match in upper and lower case, and the last line counts
    // without a newline.
    const std::pair<KX_MEDIA_FORMAT, std::string> expected[] = {
        {KX_MEDIA_FORMAT_R3D, "/a/one.R3D"},
        {KX_MEDIA_FORMAT_UNKNOWN, "/a/two.braw\r"},
        {KX_MEDIA_FORMAT_BRAW, "C:\\clips\\three.BRAW"},
        {KX_MEDIA_FORMAT_UNKNOWN, "/a/four.mov"},
        {KX_MEDIA_FORMAT_BRAW, "/a/five.braw"},
    };
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(actions[i].format, expected[i].first) << i;
        EXPECT_EQ(actions[i].path.Str(), expected[i].second) << i;
    }
    // Two BRAW clips give one entry, and unknown formats give none.
    EXPECT_EQ(formats, (std::vector<KX_MEDIA_FORMAT>{KX_MEDIA_FORMAT_R3D, KX_MEDIA_FORMAT_BRAW}));
}

TEST_F(GetInfosList, HoldsAtMost10001Paths) {
    // Blank lines don't count towards the limit.
    EXPECT_FALSE(read(lines(10001) + "\n\n").isError);
    EXPECT_EQ(actions.size(), 10001u);
    actions.clear();
    const QvResult tooMany = read(lines(10002));
    EXPECT_EQ(tooMany.messageText(), "Too much filepaths in Txt Input");
    EXPECT_EQ(actions.size(), 10001u);
}

TEST_F(GetInfosList, APathHoldingANulByteIsRefused) {
    // The length is given (12 + 17 + 14 = 43 bytes) because the literal alone would end at the NUL
    // byte. Cut there, the second line would pass for "/a/two.braw"; it is refused instead, and
    // only the first clip is kept.
    const QvResult refused = read(std::string("/a/one.braw\n/a/two.braw\0.bak\n/a/three.braw\n", 43));
    EXPECT_EQ(refused.messageText(), "NUL byte in a filepath of Txt Input");
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].path, "/a/one.braw");
}

TEST_F(GetInfosList, AMissingFileCannotBeOpened) {
    EXPECT_EQ(readGetInfosTxt(dir.file("missing.txt"), actions, formats).messageText(),
              "Impossible to open Txt Input");
    // Unlike a missing file, an empty one is no error.
    EXPECT_TRUE(read("").isError == false && actions.empty() && formats.empty());
}
