/*
 * Checks that a horizontal line fills the width of its panel at its given thickness, and that a
 * line kept out of the sizer still has its own width.
 */
#include "wxUI/pfLinePanel.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/panel.h>
#include <wx/sizer.h>

namespace {

TEST(pfLinePanel, HorizontalLineStretchesAcrossAVerticalSizer) {
    dmtest::TestFrame frame;
    wxPanel* panel = new wxPanel(frame.get());
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(sizer);
    pfLinePanel* line = new pfLinePanel(panel, sizer, 1, wxColour(10, 20, 30), true, true);
    pfLinePanel* vertical = new pfLinePanel(panel, sizer, 3, wxColour(1, 2, 3), false, false);
    // The sizer stretches the line only when it runs, so the explicit Layout applies the new width
    // of 300 before the sizes are read.
    panel->SetSize(300, 200);
    panel->Layout();
    EXPECT_EQ(line->GetSize().x, 300);
    EXPECT_EQ(line->GetSize().y, 1);
    EXPECT_EQ(line->GetBackgroundColour(), wxColour(10, 20, 30));
    EXPECT_EQ(sizer->GetItemCount(), 1u) << "a line made without its sizer stays out of it";
    EXPECT_EQ(vertical->GetSize().x, 3);
}

} // namespace
