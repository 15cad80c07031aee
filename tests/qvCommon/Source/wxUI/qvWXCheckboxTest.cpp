/*
 * Checks the checkbox's fixed size, its toggling by mouse and the colours it paints. Toggles are
 * counted through posted events, so the loop is pumped before the counts are read. The paint test
 * captures the window once per state and compares single pixels with the colour table.
 */
#include "wxUI/qvWXCheckbox.h"

#include "support/GuiTestSupport.h"
#include "wxUI/QvWXColor.h"

#include <gtest/gtest.h>

#include <wx/image.h>

namespace {

class qvWXCheckboxTest : public ::testing::Test {
protected:
    dmtest::TestFrame frame;
    // Declared after the frame because its initializer needs the frame as parent; members are
    // built in declaration order. The 80 x 80 asked for here is what the size test shows to be
    // ignored.
    qvWXCheckbox* box = new qvWXCheckbox(frame.get(), 4321, "text", wxDefaultPosition, wxSize(80, 80), 0,
                                         wxDefaultValidator, "button");
};

TEST_F(qvWXCheckboxTest, StartsUncheckedAtFifteenPixelsWhateverTheSizeAsked) {
    EXPECT_FALSE(box->GetValue());
    EXPECT_EQ(box->GetMinSize(), wxSize(15, 15));
    EXPECT_NE(box->GetId(), 4321) << "the id argument is not used";
}

TEST_F(qvWXCheckboxTest, EveryReleaseTogglesAndPostsTheNewValue) {
    frame.place(box, wxSize(15, 15));
    dmtest::EventCounter toggles(box, wxEVT_CHECKBOX);
    dmtest::click(box);
    dmtest::pumpEvents(30);
    EXPECT_TRUE(box->GetValue());
    EXPECT_EQ(toggles.count, 1);
    EXPECT_EQ(toggles.lastInt, 1);
    EXPECT_EQ(toggles.lastId, box->GetId());

    // A double click is a press, release, press, release: two toggles, back to the first value.
    dmtest::sendMouse(box, wxEVT_LEFT_DOWN, wxPoint(3, 3), true);
    dmtest::sendMouse(box, wxEVT_LEFT_UP, wxPoint(3, 3));
    dmtest::sendMouse(box, wxEVT_LEFT_DCLICK, wxPoint(3, 3), true);
    dmtest::sendMouse(box, wxEVT_LEFT_UP, wxPoint(3, 3));
    dmtest::pumpEvents(30);
    EXPECT_TRUE(box->GetValue());
    // One toggle from the click and two from the double click make 3, and an odd number of toggles
    // from unchecked leaves the box checked.
    EXPECT_EQ(toggles.count, 3);
    EXPECT_EQ(toggles.lastInt, 1);

    box->SetValue(false);
    dmtest::pumpEvents(30);
    EXPECT_EQ(toggles.count, 3) << "SetValue posts nothing";
}

TEST_F(qvWXCheckboxTest, PaintsTheOutlineAndTheFillOfItsState) {
    frame.place(box, wxSize(15, 15));
    box->SetValue(false);
    const wxImage unchecked = dmtest::captureWindow(box);
    const QvWXColor fill = QvWXColor::FromTable(QV_UI_FILL, QV_UI_NORMAL);
    const QvWXColor outline = QvWXColor::FromTable(QV_UI_OUTLINE, QV_UI_NORMAL);
    // In the 15 x 15 box, (7, 7) is the centre and shows the fill, while (7, 0) lies on the top
    // edge and shows the outline.
    EXPECT_EQ(wxColour(unchecked.GetRed(7, 7), unchecked.GetGreen(7, 7), unchecked.GetBlue(7, 7)),
              wxColour(fill.Red(), fill.Green(), fill.Blue()));
    EXPECT_EQ(unchecked.GetRed(7, 0), outline.Red());
    box->SetValue(true);
    const wxImage checked = dmtest::captureWindow(box);
    // The point (3, 11) is inside the outline, so it takes the outline colour only when the inside
    // is filled with it.
    EXPECT_EQ(checked.GetRed(3, 11), outline.Red()) << "a checked box is filled with the outline colour";
}

} // namespace
