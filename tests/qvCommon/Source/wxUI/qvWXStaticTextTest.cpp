/*
 * Checks how the label splits its text parts into lines, measures them and reports its size. Parts
 * are added with an optional new-line mark, then a layout pass fills the lines and the computed
 * size from the window width, the font and the wrap type. Expected widths are measured with the
 * same font, so the tests don't depend on the machine's glyph sizes. Changes to text or font show
 * up in the results after the next layout pass.
 */
#include "wxUI/qvWXStaticText.h"

#include "Utils/qvLogging.h"
#include "support/FileContent.h"
#include "support/GuiTestSupport.h"
#include "wxUI/qvWXDrawUtils.h"

#include <gtest/gtest.h>

#include <wx/graphics.h>

#include <cmath>

namespace {

// Texts of the laid-out lines, each line's parts joined with "|".
std::vector<std::string> lineTexts(qvWXStaticText* text) {
    // A line without parts becomes an empty string, so the result still has one entry per line.
    std::vector<std::string> result;
    for (const std::vector<QV_WX_TEXT_PART>& line : text->GetLines()) {
        std::string joined;
        for (const QV_WX_TEXT_PART& part : line) {
            joined += (joined.empty() ? "" : "|") + part.text.ToStdString();
        }
        result.push_back(joined);
    }
    return result;
}

class qvWXStaticTextTest : public ::testing::Test {
protected:
    dmtest::TestFrame frame;
    std::unique_ptr<wxGraphicsContext> gc = qvCreateMeasuringContext();
    int callbacks = 0;

    // The results below show the wrap types at work: 0 breaks at marks only, 1 shortens with dots,
    // 2 breaks between characters and 3 prefers spaces. The callback raises a counter that the
    // sizing test reads.
    qvWXStaticText* make(QV_TEXT_WRAP_TYPE wrap, const wxString& label = wxString(),
                         wxSize size = wxSize(400, 100)) {
        qvWXStaticText* text = new qvWXStaticText(
            frame.get(), wxID_ANY, label, wrap, [this] { ++callbacks; }, wxDefaultPosition, size, 0,
            "staticText");
        text->SetCurrentFont(*wxNORMAL_FONT);
        return text;
    }

    // The font is set before each measurement because this context is also handed to the label's
    // layout, which may leave another font in it.
    wxPoint2DDouble extentOf(const wxString& text) {
        wxPoint2DDouble extent;
        gc->SetFont(*wxNORMAL_FONT, *wxBLACK);
        gc->GetTextExtent(text, &extent.m_x, &extent.m_y);
        return extent;
    }
    double widthOf(const wxString& text) { return extentOf(text).m_x; }
    double heightOf(const wxString& text) { return extentOf(text).m_y; }
    // A window width that leaves room for exactly text on a line (margin 1).
    int widthFor(const wxString& text) { return static_cast<int>(std::ceil(widthOf(text) + 1.0)); }
};

TEST_F(qvWXStaticTextTest, NoWrappingFollowsNewLineMarks) {
    qvWXStaticText* text = make(0);
    text->AddText("first", false);
    text->AddText("second", false);
    text->AddText("third", true);
    text->ComputeTextLines(gc.get(), false);
    EXPECT_EQ(lineTexts(text), (std::vector<std::string>{"first|second", "third"}));
    const double h = heightOf("first");
    // The width is the sum of both parts on the longer line plus a margin of 1 on each side. The
    // height is two text lines plus 2 for margins and 2 more for the second line.
    EXPECT_EQ(text->GetComputedSize(),
              wxSize(static_cast<int>(std::ceil(widthOf("first") + widthOf("second") + 2)),
                     static_cast<int>(std::ceil(2 * h + 2 + 2))));

    text->Clear();
    text->AddText("x", true);
    text->ComputeTextLines(gc.get(), false);
    EXPECT_EQ(lineTexts(text), (std::vector<std::string>{"", "x"}))
        << "a leading mark gives an empty first line";
    // The empty first line adds no text height, so one text height remains, but the extra 2 for a
    // second line is still counted.
    EXPECT_EQ(text->GetComputedSize().y, static_cast<int>(std::ceil(h + 2 + 2)));
}

TEST_F(qvWXStaticTextTest, WrapsAsComputedForEachWidth) {
    // The third column sets the window width, so it names the longest text a line can hold.
    // "abababab" has no space to break at, so type 3 cuts inside the word there; type 2 cuts
    // "alpha beta" after "be" although a space is near.
    const struct {
        QV_TEXT_WRAP_TYPE wrap;
        const char* text;
        const char* fits;
        std::vector<std::string> expected;
    } cases[] = {
        {3, "alpha beta", "alpha ", {"alpha ", "beta"}},
        {3, "alpha beta gamma", "alpha beta ", {"alpha beta ", "gamma"}},
        {3, "abababab", "abab", {"abab", "abab"}},
        {2, "aaaaaaaa", "aaa", {"aaa", "aaa", "aa"}},
        {2, "alpha beta", "alpha be", {"alpha be", "ta"}},
        {3, "alpha beta", "alpha beta", {"alpha beta"}},
    };
    for (const auto& c : cases) {
        qvWXStaticText* text = make(c.wrap, c.text, wxSize(widthFor(c.fits), 100));
        text->ComputeTextLines(gc.get(), false);
        EXPECT_EQ(lineTexts(text), c.expected) << c.text << " in the width of \"" << c.fits << "\"";
        text->Destroy();
    }
}

TEST_F(qvWXStaticTextTest, SplittingStopsAfterAThousandPasses) {
    g_logger.activateFileLogging(QV_LOG_ERR, "static_text_test.log", QV_APP_DESKTOP, "1.0", nullptr, true);
    qvWXStaticText* text = make(2, "abc", wxSize(2, 100));
    text->ComputeTextLines(gc.get(), false);
    const qvUtf8String logPath = g_logger.getLogFilePath();
    g_logger.desactivateFileLogging();
    const std::vector<std::string> lines = lineTexts(text);
    ASSERT_EQ(lines.size(), 1001u) << "a thousand lines ended without text, then the part";
    EXPECT_EQ(lines.back(), "abc");
    const std::string log = dmtest::readFile(logPath.Str());
    for (const char* expected :
         {"| ComputeTextLines|While Loop Security Reached !", "  - currentLineWidth : 0",
          "  - maxLineSize : 1", "  - currentPartToAdd->text : abc"}) {
        EXPECT_NE(log.find(expected), std::string::npos) << expected;
    }
}

TEST_F(qvWXStaticTextTest, EllipsisCutsTheFirstPartThatDoesNotFit) {
    // There is room for "start middle", so "start " fits and "middle part" is the part that gets
    // cut. Nothing of " end" follows the dots, and the tooltip carries the full text instead.
    // Where exactly the cut falls depends on the font, so only the ends of the line are compared.
    qvWXStaticText* text = make(1, wxString(), wxSize(widthFor("start middle"), 100));
    text->AddText("start ", false);
    text->AddText("middle part", false);
    text->AddText(" end", false);
    text->ComputeTextLines(gc.get(), false);
    const std::vector<std::string> lines = lineTexts(text);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 7), "start |");
    EXPECT_EQ(lines[0].substr(lines[0].size() - 2), "..");
    EXPECT_EQ(text->GetToolTipText(), "start middle part end");
}

TEST_F(qvWXStaticTextTest, MinimumSizeAndCallback) {
    qvWXStaticText* text = make(0, "Hello");
    text->UpdateSizing(true);
    text->SetSize(wxSize(300, 60));
    frame.place(text, wxSize(300, 60));
    text->Update();
    dmtest::pumpEvents(50);
    // The window is larger than the text needs, so equality shows that the minimum comes from the
    // layout and not from the 300 x 60 given.
    EXPECT_EQ(text->GetMinSize(), text->GetComputedSize());
    EXPECT_GE(callbacks, 1);
    qvWXStaticText* wrapping = make(3, "Hello world");
    wrapping->SetMinSizeFromText(gc.get());
    // A wrapping label can become narrow, so its minimum width is that of one "A", cut to whole
    // pixels, and not the width of the text.
    EXPECT_EQ(wrapping->GetMinSize().x, static_cast<int>(widthOf("A")));

    qvWXStaticText* empty = make(0);
    EXPECT_TRUE(empty->GetLines().empty());
    // An empty label adds no part, so the layout yields no line at all. This differs from a
    // leading new-line mark, which yields an empty one.
    empty->SetLabel("");
    empty->ComputeTextLines(gc.get(), false);
    EXPECT_TRUE(empty->GetLines().empty());
}

TEST_F(qvWXStaticTextTest, ZeroWidthLeavesTheLayoutAlone) {
    qvWXStaticText* text = make(0, "Hello", wxSize(200, 40));
    text->ComputeTextLines(gc.get(), false);
    const wxSize computed = text->GetComputedSize();
    text->SetSize(wxSize(0, 40));
    text->AddText("more", true);
    // With no width the pass returns a zero size and leaves the stored lines and size as they
    // were. The part "more" asks for a new line, so a pass that did run would have made the count
    // 2.
    EXPECT_EQ(text->ComputeTextLines(gc.get(), false), wxSize(0, 0));
    EXPECT_EQ(text->GetComputedSize(), computed);
    EXPECT_EQ(text->GetLines().size(), 1u);
}

TEST_F(qvWXStaticTextTest, BoldMeasuresAgain) {
    qvWXStaticText* text = make(0, "Weight");
    text->ComputeTextLines(gc.get(), false);
    const int normal = text->GetComputedSize().x;
    // Bold glyphs are wider, so a larger width after the second pass shows that measurements taken
    // with the normal font were not used again.
    text->SetBold(true);
    text->ComputeTextLines(gc.get(), false);
    EXPECT_GT(text->GetComputedSize().x, normal);
}

} // namespace
