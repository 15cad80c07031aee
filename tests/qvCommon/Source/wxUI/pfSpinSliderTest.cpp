/*
 * Tests a control that joins a slider, a spin field and a label around one value, in a fractional
 * and a whole-number form. The fractional form maps the slider to the value by a cubic curve, and
 * its number of decimals follows the size of the value. A change made by the user updates the
 * other parts and notifies a target window through a posted event. The tests therefore pump events
 * before they count, and compare with a count taken after construction.
 */
#include "wxUI/pfSpinSlider.h"

#include "Adobe/oltHost.h"
#include "support/GuiTestSupport.h"
#include "wxUI/qvPopup.h"

#include <gtest/gtest.h>

#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <cmath>

namespace {

bool percentLabel(double value, wxString& text) {
    // %g drops trailing zeros and %% prints one percent sign, so 0.1 gives "0.1 %".
    text = wxString::Format("%g %%", value);
    return true;
}

bool countLabel(int value, wxString& text) {
    text = wxString::Format("%d items", value);
    return true;
}

class pfSpinSliderTest : public ::testing::Test {
protected:
    oltHost host{QV_PLUGIN_UNKNOWN, 4, false};
    qvPopup* popup = new qvPopup(nullptr, "spin", wxDefaultPosition, wxSize(500, 200), &host, wxCAPTION);
    wxPanel* target = new wxPanel(popup);

    void SetUp() override { popup->Show(); }
    // Deleted at once: Destroy() would leave the popup alive until idle time, after the host has gone.
    void TearDown() override { delete popup; }

    // Leaves out the target and the label callback unless a test needs them. The extra argument
    // raises the number of decimals: 0.125 gets two with extra at 0, while 0.5 gets three with
    // extra at 1.
    pfSpinSlider* makeDouble(double initial, double min, double max, long long extra = 0,
                             wxWindow* to = nullptr, bool (*callback)(double, wxString&) = nullptr) {
        return new pfSpinSlider(popup, popup, wxID_ANY, to, "Gain", initial, min, max, callback, 0, extra,
                                false);
    }
};

TEST_F(pfSpinSliderTest, CubicCurveBothWays) {
    // The slider runs from 0 to 2000 and the value is min + (max - min) * (position / 2000)^3.
    // Position 500 gives 0.25 cubed, 0.015625, times 8, which is 0.125.
    pfSpinSlider* spin = makeDouble(1, 0, 8);
    const struct {
        long long position;
        double value;
    } cases[] = {{0, 0}, {500, 0.125}, {1000, 1}, {1500, 3.375}, {2000, 8}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(spin->ValueDoubleFromSlider(c.position), c.value) << c.position;
        EXPECT_EQ(spin->SliderValueFromDouble(c.value), c.position) << c.value;
    }
    // The way back needs a cube root of the value's share of the range. For -1 that share is -1/8,
    // and a fractional power of a negative number is NaN, so the clamp has to come first.
    EXPECT_EQ(spin->SliderValueFromDouble(-1), 0) << "below the minimum clamps, never NaN";
    EXPECT_EQ(spin->SliderValueFromDouble(100), 2000);
    EXPECT_EQ(spin->slider->GetValue(), 1000);
    EXPECT_EQ(spin->digits, 1);

    pfSpinSlider* flat = makeDouble(3, 3, 3);
    EXPECT_EQ(flat->SliderValueFromDouble(3), 0) << "equal bounds never divide by zero";
    EXPECT_DOUBLE_EQ(flat->ValueDoubleFromSlider(700), 3);
}

TEST_F(pfSpinSliderTest, DigitsAndRounding) {
    pfSpinSlider* spin = makeDouble(1, 0, 1000, 1);
    // One value for each power of ten: every tenfold step up costs one decimal, from four at 0.05
    // to none at 500.
    const std::pair<double, long long> cases[] = {{0.05, 4}, {0.5, 3}, {5, 2}, {50, 1}, {500, 0}};
    for (const auto& [value, digits] : cases) {
        spin->valueD = value;
        spin->UpdateDigits();
        EXPECT_EQ(spin->digits, digits) << value;
    }
    // Digits and value are set directly, so only the rounding is tested. The second value lies
    // above the maximum of 1000 and must come back as that maximum.
    spin->digits = 2;
    spin->valueD = 0.12345;
    EXPECT_DOUBLE_EQ(spin->GetValueDRounded(), 0.12);
    spin->valueD = 2000;
    EXPECT_DOUBLE_EQ(spin->GetValueDRounded(), 1000);
}

TEST_F(pfSpinSliderTest, SliderMovesUpdateSpinLabelAndTarget) {
    dmtest::EventCounter changes(target, wxEVT_SPINCTRLDOUBLE);
    pfSpinSlider* spin = makeDouble(1, 0, 8, 0, target, percentLabel);
    dmtest::pumpEvents(30);
    // Whatever construction posted has been delivered by now, so later counts are measured from
    // here.
    const int first = changes.count;
    spin->slider->SetValue(500);
    // Setting the slider from code sends no event, so the one a user's drag would cause is made by
    // hand.
    wxCommandEvent moved(wxEVT_SLIDER, spin->slider->GetId());
    spin->slider->GetEventHandler()->ProcessEvent(moved);
    dmtest::pumpEvents(30);
    EXPECT_DOUBLE_EQ(spin->GetValueD(), 0.125);
    // The label is written with the decimals in force before the move (one); the spin control then
    // shows the value with the two decimals that the move brings.
    EXPECT_EQ(spin->label->GetLabel(), "0.1 %");
    EXPECT_NEAR(spin->spinCtrlDouble->GetValue(), 0.12, 1e-9);
    EXPECT_EQ(changes.count, first + 1);
    EXPECT_EQ(spin->digits, 2);

    spin->SetValue(2.5);
    dmtest::pumpEvents(30);
    EXPECT_EQ(changes.count, first + 1) << "SetValue(double) posts nothing";
}

TEST_F(pfSpinSliderTest, WholeNumbersAndTypedText) {
    dmtest::EventCounter changes(target, wxEVT_SLIDER);
    // The LL suffixes select the whole-number constructor, which reports to the target with
    // wxEVT_SLIDER instead of wxEVT_SPINCTRLDOUBLE.
    pfSpinSlider* spin =
        new pfSpinSlider(popup, popup, wxID_ANY, target, "Count", 4LL, 0LL, 20LL, countLabel, 0, false);
    EXPECT_TRUE(spin->slider->HasFlag(wxSL_AUTOTICKS));
    EXPECT_EQ(spin->label->GetLabel(), "4 items");
    dmtest::pumpEvents(30);
    const int first = changes.count;
    // Leading digits are enough, so "12abc" counts as 12. Text with no number in front gives 1
    // here, not the minimum.
    for (const std::pair<const char*, long long>& typed :
         {std::pair<const char*, long long>{"12abc", 12}, {"abc", 1}}) {
        wxCommandEvent text(wxEVT_TEXT, spin->spinCtrl->GetId());
        text.SetString(typed.first);
        spin->OnSps64extUpdate(text);
        EXPECT_EQ(spin->GetValue(), typed.second) << typed.first;
    }
    spin->SetValue(3LL);
    dmtest::pumpEvents(30);
    // Two typed texts and one SetValue make three events, for the whole-number SetValue posts
    // where the double one does not.
    EXPECT_EQ(changes.count, first + 3);
    EXPECT_EQ(changes.lastInt, 3);
    // Whole numbers map to the slider one to one, without the cubic curve.
    EXPECT_EQ(spin->slider->GetValue(), 3);

    // The control from 0 to 20 has tick marks and this one from 0 to 21 has none. Without a
    // callback the label shows only the title.
    pfSpinSlider* wide =
        new pfSpinSlider(popup, popup, wxID_ANY, nullptr, "Many", 0LL, 0LL, 21LL, nullptr, 0, true);
    EXPECT_FALSE(wide->slider->HasFlag(wxSL_AUTOTICKS));
    EXPECT_FALSE(wide->spinCtrl->IsShown());
    EXPECT_EQ(wide->label->GetLabel(), "Many");
}

TEST_F(pfSpinSliderTest, TypedTextBelowTheMinimumKeepsTheSliderANumber) {
    pfSpinSlider* spin = makeDouble(1, 0, 8);
    wxCommandEvent text(wxEVT_TEXT, spin->spinCtrlDouble->GetId());
    text.SetString("-3");
    spin->OnSps64extUpdate(text);
    // The typed value is kept as it is, below the minimum, and only the slider position is
    // clamped.
    EXPECT_DOUBLE_EQ(spin->GetValueD(), -3);
    EXPECT_EQ(spin->slider->GetValue(), 0);
    text.SetString("x");
    spin->OnSps64extUpdate(text);
    EXPECT_DOUBLE_EQ(spin->GetValueD(), -1);
}

TEST_F(pfSpinSliderTest, PopupStylingColoursEveryChild) {
    pfSpinSlider* spin = makeDouble(1, 0, 8);
    // The flag is set before UpdateStyling, and SetBGFG then passes colour 0 as background and
    // colour 1 as foreground to the child controls.
    popup->colorManagerStyle = true;
    popup->UpdateStyling(popup);
    popup->SetBGFG(spin);
    for (wxWindow* child : {static_cast<wxWindow*>(spin->slider), static_cast<wxWindow*>(spin->label),
                            static_cast<wxWindow*>(spin->spinCtrlDouble)}) {
        EXPECT_EQ(child->GetBackgroundColour(), popup->GetColor(0));
        EXPECT_EQ(child->GetForegroundColour(), popup->GetColor(1));
    }
    // The cast gives the null pointer a type, so that the overload for this control is chosen. It
    // must accept null.
    popup->SetBGFG(static_cast<pfSpinSlider*>(nullptr));
}

} // namespace
