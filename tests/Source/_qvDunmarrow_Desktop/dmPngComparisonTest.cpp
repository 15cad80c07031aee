/*
 * Checks the PNG comparison at two levels: compareRgbBytes on raw buffers, then compareImagesPng
 * on files saved in a temporary folder. The second returns a verdict and explains it through a
 * details text, which stays untouched when there is nothing to report. The cases fix the
 * tolerance, the order of the sides in messages, and what happens with alpha and unloadable files.
 */
#include "dmPngComparison.h"

#include "Source/_qvDunmarrow_Desktop/PngTestImages.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// The differences are 3, 3, 1 and 2 at indices 1, 3, 5 and 6. That makes four differing bytes, and
// the largest value, 3, is credited to index 1 because a later tie does not replace it.
TEST(CompareRgbBytes, FirstIndexOfTheLargestDifferenceIsKept) {
    const std::vector<unsigned char> a = {0, 10, 20, 30, 40, 50, 60};
    const std::vector<unsigned char> b = {0, 13, 20, 27, 40, 49, 62};
    const RgbDifference diff = compareRgbBytes(a.data(), b.data(), a.size());
    EXPECT_EQ(diff.differingBytes, 4u);
    EXPECT_EQ(diff.maxDiff, 3);
    EXPECT_EQ(diff.maxDiffIndex, 1u);
}

// Subtracting 255 from 0 must give 255 as well, so the difference cannot be kept in an unsigned
// byte. Both bytes tie and index 0 wins. With length 0 the buffers' contents do not count.
TEST(CompareRgbBytes, FullRangeAndEmptyBuffers) {
    const std::vector<unsigned char> a = {255, 0};
    const std::vector<unsigned char> b = {0, 255};
    const RgbDifference diff = compareRgbBytes(a.data(), b.data(), a.size());
    EXPECT_EQ(diff.maxDiff, 255);
    EXPECT_EQ(diff.maxDiffIndex, 0u);

    const RgbDifference none = compareRgbBytes(a.data(), b.data(), 0);
    EXPECT_EQ(none.differingBytes, 0u);
    EXPECT_EQ(none.maxDiff, 0);
}

class CompareImagesPngTest : public ::testing::Test {
protected:
    std::string writeImage(const std::string& name, wxImage image) {
        const std::string path = m_dir.file(name);
        EXPECT_TRUE(dmtest::savePng(image, path));
        return path;
    }

    // A 4 x 3 image whose byte `index` is raised by `delta`, plus any further changes.
    std::string writeChanged(const std::string& name, const std::vector<std::pair<size_t, int>>& changes) {
        // 4 x 3 pixels give 36 RGB bytes, so an index must be below 36. The cast wraps: raising
        // 253 by 5 would store 2, a difference of 251, so deltas must suit the bytes they change.
        wxImage image = dmtest::makeTestImage(4, 3);
        for (const auto& [index, delta] : changes) {
            image.GetData()[index] = static_cast<unsigned char>(image.GetData()[index] + delta);
        }
        return writeImage(name, image);
    }

    dmtest::TempDir m_dir;
};

struct PixelCase {
    const char* name;
    std::vector<std::pair<size_t, int>> changes;
    bool same;
    std::string details;
};

TEST_F(CompareImagesPngTest, PixelDifferencesGiveVerdictAndDetails) {
    // The largest difference decides, not the number of changed bytes: up to 5 the images count as
    // the same, from 6 on they do not. The details are written even for a "same" verdict if some
    // byte differs, and the 36 they call pixels are RGB bytes.
    const std::vector<PixelCase> cases = {
        {"identical", {}, true, "untouched"},
        {"diff5", {{7, 5}}, true, "Pixels are different : 1/36 pixels with max diff : 5 at index 7"},
        {"diff6", {{7, -6}}, false, "Pixels are different : 1/36 pixels with max diff : 6 at index 7"},
        {"twice3",
         {{10, 3}, {20, -3}},
         true,
         "Pixels are different : 2/36 pixels with max diff : 3 at index 10"},
        {"growing",
         {{2, 1}, {30, 9}, {35, 9}},
         false,
         "Pixels are different : 3/36 pixels with max diff : 9 at index 30"},
    };
    const std::string reference = writeChanged("reference.png", {});
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string other = writeChanged(std::string(c.name) + ".png", c.changes);
        // Set afresh for each case, so that "untouched" afterwards proves the comparison wrote
        // nothing.
        qvUtf8String details("untouched");
        EXPECT_EQ(compareImagesPng(reference, other, details), c.same);
        EXPECT_EQ(details.Str(), c.details);
    }
}

// The images in a pair differ in one property alone, so the message shows which check caught it.
// The first argument's value comes first, and a new message replaces the one from the previous
// call.
TEST_F(CompareImagesPngTest, LayoutMismatchesAreReportedInOrder) {
    const std::string base = writeImage("base.png", dmtest::makeTestImage(10, 10));
    const std::string taller = writeImage("taller.png", dmtest::makeTestImage(10, 11));
    const std::string wider = writeImage("wider.png", dmtest::makeTestImage(12, 11));
    const std::string translucent = writeImage("translucent.png", dmtest::makeTestImage(10, 10, true));

    qvUtf8String details;
    EXPECT_FALSE(compareImagesPng(base, taller, details));
    EXPECT_EQ(details.Str(), "Not Same Height : 10 VS 11");
    EXPECT_FALSE(compareImagesPng(taller, wider, details));
    EXPECT_EQ(details.Str(), "Not Same Width : 10 VS 12");
    EXPECT_FALSE(compareImagesPng(translucent, base, details));
    EXPECT_EQ(details.Str(), "Not Same Alpha : 1 VS 0");
}

TEST_F(CompareImagesPngTest, AlphaValuesAreNotCompared) {
    wxImage opaque = dmtest::makeTestImage(5, 5, true);
    // Alpha has one byte per pixel, 25 here, apart from the RGB data. Both images have an alpha
    // channel, so the layout check passes, and its values affect neither verdict nor details.
    for (int i = 0; i < 25; ++i) {
        opaque.GetAlpha()[i] = 250;
    }
    const std::string first = writeImage("opaque.png", opaque);
    const std::string second = writeImage("translucent.png", dmtest::makeTestImage(5, 5, true));
    qvUtf8String details("untouched");
    EXPECT_TRUE(compareImagesPng(first, second, details));
    EXPECT_EQ(details.Str(), "untouched");
}

TEST_F(CompareImagesPngTest, UnloadableFilesNameTheirSideSilently) {
    const std::string good = writeImage("good.png", dmtest::makeTestImage(2, 2));
    const std::string missing = m_dir.file("missing.png");
    const std::string notPng = m_dir.file("text.png");
    std::ofstream(notPng) << "not a picture";

    // The image library may report load errors on its own; the capture proves that the details
    // text is the sole message.
    testing::internal::CaptureStderr();
    qvUtf8String details;
    EXPECT_FALSE(compareImagesPng(missing, good, details));
    EXPECT_EQ(details.Str(), "Impossible to load img1 at " + missing);
    EXPECT_FALSE(compareImagesPng(good, notPng, details));
    EXPECT_EQ(details.Str(), "Impossible to load img2 at " + notPng);
    // With both sides unloadable, the first is the one named.
    EXPECT_FALSE(compareImagesPng("", "", details));
    EXPECT_EQ(details.Str(), "Impossible to load img1 at ");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
