/*
 * Checks the text field's colour arithmetic and how its editable state decides focus and text
 * colour. One field is taken from editable to disabled with its normal look, then to the disabled
 * look, and back to enabled, so each step starts from the state the last one left.
 */
#include "wxUI/qvTextCtrl.h"

#include "support/GuiTestSupport.h"
#include "wxUI/QvWXColor.h"

#include <gtest/gtest.h>

namespace {

TEST(qvTextCtrl, DarkensTableColoursAsEightBitNumbers) {
    // Each channel loses 10 and wraps modulo 256: 40 gives 30, while 5 gives 251. The alpha passed
    // in is replaced by 255.
    EXPECT_EQ(qvTextCtrl::Darkened(wxColour(40, 40, 40, 7)), wxColour(30, 30, 30, 255));
    EXPECT_EQ(qvTextCtrl::Darkened(wxColour(5, 10, 255)), wxColour(251, 0, 245, 255));
}

TEST(qvTextCtrl, NotEditableHandsTheFocusToItsParent) {
    dmtest::TestFrame frame;
    wxPanel* parent = new wxPanel(frame.get());
    qvTextCtrl* text = new qvTextCtrl(parent, wxID_ANY, "x", wxDefaultPosition, wxDefaultSize, 0, "text");
    frame.place(parent, wxSize(200, 60));
    const QvWXColor normal = QvWXColor::FromTable(QV_UI_TEXT, QV_UI_NORMAL);
    EXPECT_EQ(text->GetForegroundColour(), qvTextCtrl::Darkened(normal));
    EXPECT_TRUE(text->AcceptsFocus());

    text->Disable(false);
    EXPECT_FALSE(text->IsEditable());
    EXPECT_FALSE(text->AcceptsFocusFromKeyboard());
    EXPECT_EQ(text->GetForegroundColour(), qvTextCtrl::Darkened(normal)) << "keeps its look";
    text->Disable(true);
    EXPECT_EQ(text->GetForegroundColour(),
              qvTextCtrl::Darkened(QvWXColor::FromTable(QV_UI_TEXT, QV_UI_DISABLED)));
    // The handler is called directly, so the skipped flag alone tells whether it let the focus
    // event through.
    wxFocusEvent refused(wxEVT_SET_FOCUS, text->GetId());
    text->KillFocus(refused);
    EXPECT_FALSE(refused.GetSkipped()) << "the focus goes to the parent instead";

    text->Enable();
    EXPECT_TRUE(text->IsEditable());
    EXPECT_TRUE(text->AcceptsFocus());
    wxFocusEvent taken(wxEVT_SET_FOCUS, text->GetId());
    text->KillFocus(taken);
    EXPECT_TRUE(taken.GetSkipped());
}

} // namespace
