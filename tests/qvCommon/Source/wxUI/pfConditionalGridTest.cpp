/*
 * Checks a two-column grid sizer whose rows can be hidden, disabled or cleared by index. The
 * fixture fills it with three labelled buttons, the third row carrying a separator line. Tests
 * change a row's state and then call Layout before they read positions, because the cells are
 * assigned anew there.
 */
#include "wxUI/pfConditionalGrid.h"

#include "Adobe/oltHost.h"
#include "support/GuiTestSupport.h"
#include "wxUI/pfLinePanel.h"
#include "wxUI/qvPopup.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

namespace {

class pfConditionalGridTest : public ::testing::Test {
protected:
    // The members are initialised in the order they are declared, and each of the next three uses
    // earlier ones, so this order must stay.
    oltHost host{QV_PLUGIN_UNKNOWN, 4, false};
    qvPopup* popup = new qvPopup(nullptr, "grid", wxDefaultPosition, wxSize(400, 400), &host, wxCAPTION);
    wxPanel* panel = new wxPanel(popup);
    pfConditionalGrid* grid = new pfConditionalGrid(panel, popup, *wxRED, 0, 4, 4);
    std::vector<wxButton*> controls;

    void SetUp() override {
        host.SetupAfterDerivedHostInfo();
        // The panel now owns the sizer, so deleting the popup frees the panel, its children and
        // the grid together.
        panel->SetSizer(grid);
        for (int i = 0; i < 3; ++i) {
            controls.push_back(new wxButton(panel, wxID_ANY, wxString::Format("b%d", i)));
            grid->AddItem(new pfConditionalGridItem(wxString::Format("row %d", i), controls.back(), panel,
                                                    popup, false, 0, 0, 0, wxID_ANY, i == 2));
        }
        popup->Show();
        panel->SetSize(400, 400);
    }
    // Deleted at once: Destroy() would leave the popup alive until idle time, after the host has gone.
    void TearDown() override { delete popup; }
};

TEST_F(pfConditionalGridTest, HiddenRowsLeaveNoGap) {
    grid->Layout();
    // Position with every row visible, kept as the reference for the move upwards.
    const int thirdAllShown = controls[2]->GetPosition().y;
    grid->Show(1, false);
    grid->Layout();
    EXPECT_FALSE(controls[1]->IsShown());
    EXPECT_FALSE(grid->GetFirstColumn(1)->IsShown());
    // With all rows shown the third control would be in row 3: two rows, its line, then itself.
    // Hiding one row brings it to 2.
    EXPECT_EQ(grid->GetItemPosition(controls[2]).GetRow(), 2) << "row 0, then the third row's line, then it";
    EXPECT_LT(controls[2]->GetPosition().y, thirdAllShown);
    EXPECT_TRUE(grid->GetItem(2)->line->IsShown());
    EXPECT_EQ(grid->GetItemSpan(grid->GetItem(2)->line).GetColspan(), 2);

    // Hidden rows keep their index, so 2 still means the third row although row 1 is hidden.
    grid->Show(2, false);
    grid->Layout();
    EXPECT_FALSE(grid->GetItem(2)->line->IsShown()) << "the line goes with its row";
    grid->ShowAll(true);
    grid->Layout();
    EXPECT_TRUE(controls[1]->IsShown());
}

TEST_F(pfConditionalGridTest, IndicesAndRows) {
    EXPECT_EQ(grid->Count(), 3);
    EXPECT_EQ(grid->GetItem(-1), nullptr);
    EXPECT_EQ(grid->GetItem(3), nullptr);
    EXPECT_FALSE(grid->IsIndexOK(3));
    EXPECT_EQ(wxDynamicCast(grid->GetFirstColumn(0), wxStaticText)->GetLabel(), "row 0");
    grid->Enable(0, false);
    EXPECT_FALSE(controls[0]->IsEnabled());
    // No row has index 7, so this call must simply do nothing.
    grid->Enable(7, false);
    // From the first cell, three steps pass (0, 1) and (1, 0) and end at (1, 1), since a row has
    // two cells.
    grid->PositionReset();
    grid->PositionIncrement();
    grid->PositionIncrement();
    grid->PositionIncrement();
    EXPECT_EQ(grid->GetPosition(), wxGBPosition(1, 1));
    grid->Reset();
    EXPECT_EQ(grid->Count(), 0);
    EXPECT_EQ(controls[0]->GetParent(), panel) << "the windows stay with their parent";
}

TEST_F(pfConditionalGridTest, RadioRowsAndTopSpacer) {
    wxBoxSizer* pair = new wxBoxSizer(wxHORIZONTAL);
    wxButton* a = new wxButton(panel, wxID_ANY, "a");
    // The control column may hold a sizer instead of a window. Disabling the row must then reach
    // the button inside it and cope with the nested empty sizer.
    pair->Add(a);
    pair->Add(new wxBoxSizer(wxVERTICAL));
    const int index =
        grid->AddItem(new pfConditionalGridItem("choose", pair, panel, popup, true, 0, 0, 10, 777, false));
    EXPECT_EQ(index, 3);
    grid->RadioSetValue(index, true);
    EXPECT_TRUE(wxDynamicCast(grid->GetFirstColumn(index), wxRadioButton)->GetValue());
    EXPECT_EQ(grid->GetFirstColumn(index)->GetId(), 777);
    grid->Enable(index, false);
    EXPECT_FALSE(a->IsEnabled());
    // Set after the rows were added, the spacer counts from the next Layout and moves the first
    // control from row 0 to row 1.
    grid->topSpacer = 10;
    grid->Layout();
    EXPECT_EQ(grid->GetItemPosition(controls[0]).GetRow(), 1) << "the top spacer takes row 0";
}

} // namespace
