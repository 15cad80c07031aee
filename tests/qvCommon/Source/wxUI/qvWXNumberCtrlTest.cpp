/*
 * Checks how the number field turns typed text into a value and a value back into text, and which
 * events each way of changing it sends. Typed text passes through filtering, parsing, clamping and
 * rewriting when the field commits, which happens on Enter or on losing the focus. Until then the
 * raw text and its unclamped value stay in place. The conversion methods are also called directly,
 * to check the rules without a commit.
 */
#include "wxUI/qvWXNumberCtrl.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace {

class qvWXNumberCtrlTest : public ::testing::Test {
protected:
    dmtest::TestFrame frame;

    qvWXNumberCtrl* make(double min, double max, double initial, bool integer, int decimals) {
        return new qvWXNumberCtrl(frame.get(), 55, min, max, initial, integer, decimals, wxDefaultPosition,
                                  wxDefaultSize, 0, "number");
    }
};

TEST_F(qvWXNumberCtrlTest, TypedTextIsFilteredClampedAndWritten) {
    qvWXNumberCtrl* field = make(-10, 10, 1, false, 2);
    EXPECT_EQ(field->GetValue(), "1");
    // The field runs from -10 to 10 with initial value 1 and two decimals. "12a3" is filtered to
    // 123 and clamped to 10, and a point with no digit before it is dropped, so ".5" becomes 5.
    // Text that yields no number brings back the initial 1, not the last value. The long run of
    // nines also ends there and is not clamped to 10.
    const std::pair<const char*, const char*> cases[] = {
        {"1.2.3", "1.23"},
        {"12a3", "10"},
        {".5", "5"},
        {"-.5", "-5"},
        {"--5", "-5"},
        {"5-", "5"},
        {"", "1"},
        {"-", "1"},
        {"2.001", "2."},
        {"2.5", "2.5"},
        {"3.0", "3"},
        {"e5", "5"},
        {"\xD9\xA3", "1"},
        {"999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "99999"
         "999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "99999"
         "999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "99999"
         "9999999999",
         "1"},
    };
    for (const auto& [typed, written] : cases) {
        // The base class version puts the raw text in as if typed, with no conversion from a
        // number and no text event.
        field->wxTextCtrl::ChangeValue(wxString::FromUTF8(typed));
        wxCommandEvent enter(wxEVT_TEXT_ENTER, field->GetId());
        field->GetEventHandler()->ProcessEvent(enter);
        EXPECT_EQ(field->GetValue(), written) << typed;
    }
}

TEST_F(qvWXNumberCtrlTest, WritingRules) {
    struct Case {
        double min, max;
        bool integer;
        int decimals;
        double value;
        const char* text;
    };
    // Integer fields round halves upwards, so 2.5 gives 3 but -2.5 gives -2. For other fields
    // trailing zeros go but the point stays: 2.001 becomes 2.00 and then "2.", and -0.0004 becomes
    // "-0.". Bounds given as 5 and 1 turn 3 into 1.
    const Case cases[] = {
        {-10, 10, true, 0, 2.5, "3"},      {-10, 10, true, 0, -2.5, "-2"},
        {0, 10, false, 0, 10.4, "10"},     {0, 3e6, false, 2, 2000000, "2000000"},
        {5, 1, false, 2, 3, "1"},          {0, 10, false, 2, 2.001, "2."},
        {-1, 1, false, 3, -0.0004, "-0."}, {0, 10, false, 2, std::nan(""), "0"},
    };
    for (const Case& c : cases) {
        qvWXNumberCtrl* field = make(c.min, c.max, 0, c.integer, c.decimals);
        EXPECT_EQ(field->FromDoubleToText(c.value), c.text) << c.value;
        field->Destroy();
    }
    qvWXNumberCtrl* positive = make(0, 10, 4, false, 2);
    EXPECT_EQ(positive->FromTextToDouble("-5"), 5) << "no minus without negative values";
    // Empty text gives the initial value, 4 here, which differs from both bounds and so shows
    // where it came from.
    EXPECT_EQ(positive->FromTextToDouble(""), 4);
    positive->wxTextCtrl::ChangeValue("25");
    EXPECT_EQ(positive->GetVal(), 25) << "not clamped before a commit";
}

TEST_F(qvWXNumberCtrlTest, EventsOfSetChangeAndCommit) {
    qvWXNumberCtrl* field = make(0, 100, 5, true, 0);
    int textEvents = 0;
    field->Bind(wxEVT_TEXT, [&textEvents](wxCommandEvent& e) {
        ++textEvents;
        e.Skip();
    });
    // Commits are counted apart from text events: SetValue sends a text event when the value
    // changes, ChangeValue sends none, and neither adds to this count.
    dmtest::EventCounter commits(field, wxEVT_SCROLL_CHANGED);
    field->SetValue(5.0);
    EXPECT_EQ(textEvents, 0) << "the value already shown";
    field->SetValue(7.0);
    EXPECT_EQ(textEvents, 1);
    field->ChangeValue(9.0);
    EXPECT_EQ(textEvents, 1);
    wxCommandEvent enter(wxEVT_TEXT_ENTER, field->GetId());
    field->GetEventHandler()->ProcessEvent(enter);
    // Enter and the loss of focus are the two commits. The text "9" needs no rewriting, so the
    // text event count stays at 1.
    wxFocusEvent lost(wxEVT_KILL_FOCUS, field->GetId());
    field->GetEventHandler()->ProcessEvent(lost);
    dmtest::pumpEvents(30);
    EXPECT_EQ(commits.count, 2) << "every commit posts, even when the text was canonical";
    EXPECT_EQ(commits.lastId, 55);
    EXPECT_EQ(commits.lastObject, field);
    EXPECT_EQ(textEvents, 1);
}

TEST_F(qvWXNumberCtrlTest, MinimumWidthFitsTheLargestSample) {
    // The wide field must have room for a value such as 100 with two decimals, the narrow one for
    // a single digit.
    qvWXNumberCtrl* narrow = make(0, 9, 0, true, 0);
    qvWXNumberCtrl* wide = make(0, 100, 0, false, 2);
    EXPECT_GT(wide->GetMinSize().x, narrow->GetMinSize().x);
}

} // namespace
