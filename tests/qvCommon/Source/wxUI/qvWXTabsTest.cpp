/*
 * Checks a tab bar built from a list of descriptions: which entries become tabs, where they stand,
 * and how a press and release end in a radio button event. GetTabs holds the visible tabs alone,
 * while SetContent and the event's integer count the hidden entries too. Expected sizes are
 * measured again with the bar's own font, so they do not depend on a fixed one.
 */
#include "wxUI/qvWXTabs.h"

#include "support/GuiTestSupport.h"
#include "wxUI/qvWXDrawUtils.h"

#include <gtest/gtest.h>

#include <wx/graphics.h>

#include <cmath>

namespace {

// The hidden first entry shifts the numbering: "Settings" is entry 1 of the list but tab 0 of the
// bar.
std::vector<TabsDesc> settingsTabs() {
    return {
        {"", false, "   "}, {"", true, "Settings"}, {"", true, "User Guide"}, {"", true, "About Dunmarrow"}};
}

// A tab is its text plus 32 in width and 28 in height. Fractions round up, so a measured width of
// 50.2 gives 83.
wxSize captionSize(const wxFont& font, const wxString& text) {
    const std::unique_ptr<wxGraphicsContext> gc = qvCreateMeasuringContext();
    gc->SetFont(font, *wxBLACK);
    double w = 0;
    double h = 0;
    gc->GetTextExtent(text, &w, &h);
    return wxSize(static_cast<int>(std::ceil(w + 32)), static_cast<int>(std::ceil(h + 28)));
}

class qvWXTabsTest : public ::testing::Test {
protected:
    dmtest::TestFrame frame;
    // The order of these members matters: the bar needs the frame as its parent, and the event
    // counter needs the bar.
    qvWXTabs* bar = new qvWXTabs(frame.get(), wxID_ANY, wxDefaultPosition, wxDefaultSize, 4, "slider");
    dmtest::EventCounter picks{bar, wxEVT_RADIOBUTTON};

    wxPoint centreOf(size_t k) const {
        const qvWXTab& tab = bar->GetTabs()[k];
        return tab.GetPosition() + wxSize(static_cast<int>(tab.width / 2), static_cast<int>(tab.height / 2));
    }
};

TEST_F(qvWXTabsTest, HiddenEntriesBuildNoTabAndKeepTheirIndex) {
    bar->SetContent(settingsTabs(), 1);
    ASSERT_EQ(bar->GetTabs().size(), 3u);
    const std::vector<wxString> labels = {"Settings", "User Guide", "About Dunmarrow"};
    // The first tab starts after a margin of 8 and each later one 8 after the end of the one
    // before. After the loop x includes the gap behind the last tab, so it is also the minimum
    // width of the bar.
    int x = 8;
    int height = 0;
    for (size_t k = 0; k < labels.size(); ++k) {
        const qvWXTab& tab = bar->GetTabs()[k];
        EXPECT_EQ(tab.label, labels[k]);
        EXPECT_EQ(tab.GetPosition(), wxPoint(x, 8));
        const wxSize expected = captionSize(bar->GetTabFont(), labels[k]);
        EXPECT_EQ(tab.width, expected.x);
        EXPECT_EQ(tab.selected, k == 0);
        height = std::max(height, expected.y);
        x += 8 + expected.x;
    }
    EXPECT_EQ(bar->GetMinSize(), wxSize(x, height + 8));

    frame.place(bar);
    dmtest::click(bar, centreOf(1));
    // The event is posted, not sent at once, so the loop has to run before the counter can see it.
    dmtest::pumpEvents(30);
    EXPECT_EQ(picks.count, 1);
    EXPECT_EQ(picks.lastInt, 2) << "the User Guide entry is index 2 of the list";
    EXPECT_EQ(picks.lastId, 0);
    EXPECT_TRUE(bar->GetTabs()[1].selected);
    EXPECT_FALSE(bar->GetTabs()[0].selected);
}

TEST_F(qvWXTabsTest, EmptyListGivesAMarginOnlyBar) {
    bar->SetContent({}, 0);
    EXPECT_TRUE(bar->GetTabs().empty());
    // Without tabs the sums in the layout stay at their start: 8 across, and a height of 0 plus 8.
    EXPECT_EQ(bar->GetMinSize(), wxSize(8, 8));
    bar->SetContent({{"", false, "hidden"}}, 0);
    EXPECT_EQ(bar->GetMinSize(), wxSize(8, 8));
}

TEST_F(qvWXTabsTest, PressThenReleaseAnywhereSelectsThePressedTab) {
    bar->SetContent(settingsTabs(), 1);
    frame.place(bar);
    dmtest::sendMouse(bar, wxEVT_LEFT_DOWN, centreOf(2), true);
    EXPECT_TRUE(bar->HasCapture());
    dmtest::sendMouse(bar, wxEVT_MOTION, centreOf(0), true);
    EXPECT_FALSE(bar->GetTabs()[0].hovered) << "motion with the button down changes no hover";
    // The release lies far outside the bar and still reaches it, as the mouse is captured. The tab
    // chosen by the press counts, not the one under the pointer: tab 2, which is entry 3 of the
    // list.
    dmtest::sendMouse(bar, wxEVT_LEFT_UP, wxPoint(-50, 300));
    dmtest::pumpEvents(30);
    EXPECT_EQ(picks.lastInt, 3);
    EXPECT_FALSE(bar->HasCapture());

    // A press outside every tab captures and releases but picks nothing.
    dmtest::sendMouse(bar, wxEVT_LEFT_DOWN, wxPoint(2, 2), true);
    EXPECT_TRUE(bar->HasCapture());
    dmtest::sendMouse(bar, wxEVT_LEFT_UP, wxPoint(2, 2));
    dmtest::pumpEvents(30);
    EXPECT_EQ(picks.count, 1);
    EXPECT_FALSE(bar->HasCapture());

    // Pressing the selected tab selects it again and posts again.
    dmtest::click(bar, centreOf(2));
    dmtest::pumpEvents(30);
    EXPECT_EQ(picks.count, 2);
    EXPECT_EQ(picks.lastInt, 3);
}

TEST_F(qvWXTabsTest, HoverFollowsTheMouseAndLeavingClearsIt) {
    bar->SetContent(settingsTabs(), 1);
    frame.place(bar);
    dmtest::sendMouse(bar, wxEVT_MOTION, centreOf(1));
    EXPECT_TRUE(bar->GetTabs()[1].hovered);
    EXPECT_FALSE(bar->GetTabs()[0].hovered);
    // No motion follows once the pointer has left, so the leave event itself has to clear the
    // hover.
    dmtest::sendMouse(bar, wxEVT_LEAVE_WINDOW, wxPoint(-1, -1));
    EXPECT_FALSE(bar->GetTabs()[1].hovered);
}

} // namespace
