/*
 * Sends mouse events to a tab strip and checks which tab is selected, hovered or pressed, and how
 * the strip is sized and painted. Clicks are aimed by working out the layout a second time from
 * the font, so tabCentre and the strip must use the same margins, gaps and rounding. A new
 * selection reaches the target window as a posted event, which is why events are pumped before the
 * picks are counted.
 */
#include "wxUI/pfTabs.h"

#include "Adobe/oltHost.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>

namespace {

class pfTabsTest : public ::testing::Test {
protected:
    dmtest::TestFrame frame;
    oltHost host{QV_PLUGIN_UNKNOWN, 4, false};
    // The flag tells whether a tab is shown. Since only index 0 is hidden, the k-th shown tab also
    // has index k, and tabCentre relies on that.
    TabsDesc descs[4] = {{"", false, "Hidden"}, {"", true, "One"}, {"", true, "Two"}, {"", true, "Three"}};
    pfTabs* strip = nullptr;
    wxPanel* target = nullptr;

    void SetUp() override {
        host.SetupAfterDerivedHostInfo();
        target = new wxPanel(frame.get());
        strip = new pfTabs(frame.get(), target, &host, 1);
        strip->SetFont(*wxNORMAL_FONT);
        strip->SetTabsDesc(descs, 4);
        strip->paintNow(true);
        frame.place(strip);
    }

    // The centre of the k-th shown tab, laid out as the strip lays it out.
    wxPoint tabCentre(int shown) {
        wxBitmap scratch(1, 1);
        wxMemoryDC dc(scratch);
        dc.SetFont(*wxNORMAL_FONT);
        // The padding on each side is three quarters of the text height. For a text 16 pixels high
        // it is 12, the tab is 40 high, and its centre lies at y = 8 + 20 = 28.
        const float inset = 0.75f * static_cast<float>(dc.GetTextExtent("Hidden").y);
        const int height = static_cast<int>(std::lround(2 * inset + dc.GetTextExtent("Hidden").y));
        int x = 8;
        for (int i = 1; i <= shown; ++i) {
            const int width = static_cast<int>(std::lround(2 * inset + dc.GetTextExtent(descs[i].label).x));
            if (i == shown) {
                return wxPoint(x + width / 2, 8 + height / 2);
            }
            x += width + 8;
        }
        return wxPoint();
    }

    // The pointer moves there first, as a real mouse would, so the strip knows the tab under it
    // when the button goes down.
    void press(wxPoint at) {
        dmtest::sendMouse(strip, wxEVT_MOTION, at);
        dmtest::sendMouse(strip, wxEVT_LEFT_DOWN, at, true);
    }
};

TEST_F(pfTabsTest, PressSelectsAnotherTabAndPostsItsIndex) {
    dmtest::EventCounter picks(target, wxEVT_RADIOBUTTON);
    press(tabCentre(2));
    EXPECT_EQ(strip->GetSelectedIndex(), 2) << "selected on the press";
    dmtest::pumpEvents(30);
    EXPECT_EQ(picks.count, 1);
    EXPECT_EQ(picks.lastInt, 2);
    EXPECT_EQ(picks.lastId, 0);
    dmtest::sendMouse(strip, wxEVT_LEFT_UP, tabCentre(2));
    EXPECT_EQ(strip->GetPressedIndex(), -1);

    press(tabCentre(2));
    dmtest::sendMouse(strip, wxEVT_LEFT_UP, tabCentre(2));
    // Tabs start 8 pixels in from the edges, so (2, 2) lies in the margin.
    press(wxPoint(2, 2));
    dmtest::sendMouse(strip, wxEVT_LEFT_UP, wxPoint(2, 2));
    dmtest::pumpEvents(30);
    EXPECT_EQ(picks.count, 1) << "the selected tab and the margin change nothing";
}

TEST_F(pfTabsTest, HoverStaysUntilReleaseOrLeave) {
    dmtest::sendMouse(strip, wxEVT_MOTION, tabCentre(3));
    EXPECT_EQ(strip->GetHoveredIndex(), 3);
    dmtest::sendMouse(strip, wxEVT_MOTION, wxPoint(2, 2));
    EXPECT_EQ(strip->GetHoveredIndex(), 3) << "a gap keeps the last hovered tab";
    dmtest::sendMouse(strip, wxEVT_LEAVE_WINDOW, wxPoint(-1, -1));
    EXPECT_EQ(strip->GetHoveredIndex(), -1);
}

TEST_F(pfTabsTest, MinimumSizeFollowsTheLayoutAndPaintingUsesTheHostColours) {
    const wxSize minimum = strip->GetMinSize();
    // Three shown tabs have four gaps of 8 pixels around and between them, so the minimum must be
    // wider than those gaps alone.
    EXPECT_GT(minimum.x, 8 * 4);
    // Changed after the strip was built and painted once, so the capture shows that colours are
    // read from the host at painting time.
    host.colors[0] = {200, 10, 10};
    strip->SetSize(minimum);
    const wxImage shot = dmtest::captureWindow(strip);
    // The subtraction leaves x = 12, four pixels inside the first tab's left edge and within the
    // padding, so the label does not cover the sampled point.
    const wxPoint inside = tabCentre(1) - wxSize(tabCentre(1).x - 12, 0);
    EXPECT_EQ(shot.GetRed(inside.x, inside.y + 5), 200) << "the selected tab's fill is host colour 0";
}

} // namespace
