/*
 * Checks how the button derives its minimum size from its label or image, and when it posts click
 * events. The expected sizes come from a separate text measurement that repeats the button's rule,
 * so they follow whatever font the machine has. The label tests then separate immediate, deferred
 * and fixed sizing. Mouse tests send raw events and pump the loop before counting, because the
 * clicks are posted and arrive later.
 */
#include "wxUI/qvWXButton.h"

#include "support/GuiTestSupport.h"
#include "wxUI/qvWXDrawUtils.h"

#include <gtest/gtest.h>

#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <algorithm>
#include <cmath>

namespace {

// The text rule with no lower bound, measured as the button measures.
wxSize textRule(const wxString& label, bool bold = false) {
    // The text extent is rounded by floor(w + 1), then padded by 36 across and 6 down, with a
    // floor of 60 x 20. A text 20.3 wide gives 21 + 36 = 57, so the floor raises it to 60.
    const std::unique_ptr<wxGraphicsContext> gc = qvCreateMeasuringContext();
    wxFont font = DeepCloneFont(*wxNORMAL_FONT);
    if (bold) {
        font.MakeBold();
    }
    gc->SetFont(font, *wxBLACK);
    double w = 0;
    double h = 0;
    gc->GetTextExtent(label, &w, &h);
    return wxSize(std::max(static_cast<int>(std::floor(w + 1)) + 36, 60),
                  std::max(static_cast<int>(std::floor(h + 1)) + 6, 20));
}

class qvWXButtonTest : public ::testing::Test {
protected:
    dmtest::TestFrame frame;

    // The normal font is set on the button because textRule measures with it; another font would
    // make the two sizes differ.
    qvWXButton* make(const wxString& label, wxSize size = wxDefaultSize) {
        qvWXButton* button = new qvWXButton(frame.get(), 77, label, wxDefaultPosition, size, 0, "button");
        button->SetFont(*wxNORMAL_FONT);
        return button;
    }
};

TEST_F(qvWXButtonTest, MinimumSizeFollowsTheTextRule) {
    EXPECT_EQ(make("OK")->GetMinSize(), textRule("OK"));
    EXPECT_EQ(make("OK")->GetMinSize().x, 60) << "a short label keeps the 60-pixel floor";
    const wxString longLabel = "Open Logs folder and a much longer caption";
    EXPECT_EQ(make(longLabel)->GetMinSize(), textRule(longLabel));
    // An axis given as -1 is measured from the label, while a given one is taken as it is: 300
    // across keeps the text height, and 90 down keeps the 60 floor across.
    EXPECT_EQ(make("OK", wxSize(300, -1))->GetMinSize(), wxSize(300, textRule("OK").y));
    EXPECT_EQ(make("OK", wxSize(-1, 90))->GetMinSize(), wxSize(60, 90));
}

TEST_F(qvWXButtonTest, LabelChangesOnlyGrowTheMinimum) {
    qvWXButton* button = make("A rather long caption");
    const wxSize wide = button->GetMinSize();
    button->SetLabel("B", true);
    EXPECT_EQ(button->GetMinSize(), wide);
    button->SetLabel("An even longer caption than the first one was", true);
    EXPECT_GT(button->GetMinSize().x, wide.x);

    // With false as second argument the label changes but the minimum still belongs to "x".
    // Placing, refreshing and updating the button forces the paint that measures the new text.
    qvWXButton* deferred = make("x");
    deferred->SetLabel("A deferred caption that is long", false);
    EXPECT_EQ(deferred->GetMinSize(), textRule("x"));
    frame.place(deferred, wxSize(100, 30));
    deferred->Refresh();
    deferred->Update();
    dmtest::pumpEvents(100);
    EXPECT_EQ(deferred->GetMinSize(), textRule("A deferred caption that is long"))
        << "the next paint measures";

    qvWXButton* fixed = make("x");
    // Fixing the size on one axis is enough to stop label growth on both, and the 50 does not
    // enter the minimum size.
    fixed->SetFixedSize(wxSize(-1, 50));
    fixed->SetLabel("Another long caption for a fixed button", true);
    EXPECT_EQ(fixed->GetMinSize(), textRule("x"));
}

TEST_F(qvWXButtonTest, SizeFromSeveralLabelsTakesWidestAndTallest) {
    qvWXButton* button = make("x");
    // Sizing from several labels also fixes the result, so the longer label set next leaves the
    // minimum unchanged.
    button->SetFixedSizeFromMultipleLabels({"short", "the widest label of all"});
    EXPECT_EQ(button->GetMinSize(), textRule("the widest label of all"));
    button->SetLabel("a label that would be far wider than every other one", true);
    EXPECT_EQ(button->GetMinSize(), textRule("the widest label of all"));
    button->SetBold();
    EXPECT_EQ(button->GetMinSize(), textRule("the widest label of all")) << "SetBold does not re-measure";
}

TEST_F(qvWXButtonTest, EveryReleasePostsAButtonEvent) {
    qvWXButton* button = make("Go");
    frame.place(button);
    dmtest::EventCounter clicks(button, wxEVT_BUTTON);
    dmtest::click(button);
    dmtest::pumpEvents(30);
    EXPECT_EQ(clicks.count, 1);
    EXPECT_EQ(clicks.lastId, 77);
    EXPECT_EQ(clicks.lastObject, button);

    // Pressed, dragged off and released elsewhere: still a click.
    dmtest::sendMouse(button, wxEVT_LEFT_DOWN, wxPoint(5, 5), true);
    // Leaving the button while it is pressed does not cancel the click. The counter goes from 1 to
    // 2 with the release outside, and to 3 with the release that follows the double-click event.
    dmtest::sendMouse(button, wxEVT_LEAVE_WINDOW, wxPoint(-20, -20), true);
    dmtest::sendMouse(button, wxEVT_LEFT_UP, wxPoint(-20, -20));
    dmtest::sendMouse(button, wxEVT_LEFT_DCLICK, wxPoint(5, 5), true);
    dmtest::sendMouse(button, wxEVT_LEFT_UP, wxPoint(5, 5));
    dmtest::pumpEvents(30);
    EXPECT_EQ(clicks.count, 3);
    EXPECT_FALSE(button->HasCapture());
}

TEST_F(qvWXButtonTest, ImageButtonSizesFromTheScaledImage) {
    wxImage image(10, 6);
    image.SetRGB(wxRect(0, 0, 10, 6), 0, 0, 0);
    wxMemoryOutputStream png;
    image.SaveFile(png, wxBITMAP_TYPE_PNG);
    std::vector<unsigned char> bytes(png.GetSize());
    png.CopyTo(bytes.data(), bytes.size());
    // The constructor takes encoded image bytes, hence the PNG written to memory first. The 10 x 6
    // image at scale 2.0 is 20 x 12, and the text paddings bring it to 56 x 18.
    qvWXButton* button = new qvWXButton(frame.get(), 5, bytes.data(), bytes.size(), 2.0, true,
                                        wxDefaultPosition, wxDefaultSize, 0, "b");
    EXPECT_EQ(button->GetMinSize(), wxSize(20 + 36, 12 + 6)) << "no 60 x 20 floor for images";
}

} // namespace
