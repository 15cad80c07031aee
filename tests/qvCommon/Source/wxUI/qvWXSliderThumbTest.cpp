/*
 * Checks the thumb's conversion between fractions and integers, then its position, hit area and
 * partner within a slider. The conversions are free functions tested with plain numbers; the
 * geometry needs real sliders because a thumb's range of travel comes from the window's width.
 */
#include "wxUI/qvWXSliderThumb.h"

#include "support/GuiTestSupport.h"
#include "wxUI/qvWXSlider.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(qvWXSliderThumb, FractionsAndValues) {
    // The sum of low bound and offset is rounded, with halves going away from zero: 2 + 2.5 = 4.5
    // gives 5, and -3 + 1.5 = -1.5 gives -2.
    const struct {
        double f;
        int lo, hi, value;
    } toValue[] = {{0, 0, 10000, 0}, {0.25, 0, 10000, 2500}, {1, 2, 8, 8},
                   {0.5, 2, 7, 5},   {0.5, -3, 0, -2},       {0.3, 5, 5, 5}};
    for (const auto& c : toValue) {
        EXPECT_EQ(fraction_to_value(c.f, c.lo, c.hi), c.value) << c.f << " " << c.lo << ".." << c.hi;
    }
    EXPECT_DOUBLE_EQ(value_to_fraction(2500, 0, 10000), 0.25);
    EXPECT_DOUBLE_EQ(value_to_fraction(5, 2, 8), 0.5);
    EXPECT_DOUBLE_EQ(value_to_fraction(5, 5, 5), 0.0) << "an empty range never divides by zero";
}

TEST(qvWXSliderThumb, GeometryAndOtherThumb) {
    dmtest::TestFrame frame;
    qvWXSlider* range =
        new qvWXSlider(frame.get(), wxID_ANY, 2, 8, qvWXSlider::SLIDER_RANGE, false, wxDefaultPosition,
                       wxSize(114, 16), wxSL_HORIZONTAL, wxDefaultValidator, "s");
    const qvWXSliderThumb& low = range->Thumb(qvWXSliderThumb::THUMB_LOW);
    EXPECT_EQ(low.GetSize(), wxSize(14, 14));
    // Half the 14-pixel thumb is kept free at each end of the 114 pixels, which leaves 7 to 107
    // for the centre.
    EXPECT_EQ(low.GetMin(), 7);
    EXPECT_EQ(low.GetMax(), 107);
    EXPECT_EQ(low.GetPosition(), wxPoint(7, 9));
    EXPECT_EQ(range->Thumb(qvWXSliderThumb::THUMB_HIGH).GetPosition(), wxPoint(107, 9));
    EXPECT_EQ(&low.GetOtherThumb(), &range->Thumb(qvWXSliderThumb::THUMB_HIGH));
    // The hit area is a square: (0, 2) is 7 pixels left of and 7 above the centre (7, 9), a corner
    // that a circle of radius 7 would miss.
    EXPECT_TRUE(low.IsMouseOver(wxPoint(0, 2)));
    EXPECT_FALSE(low.IsMouseOver(wxPoint(15, 9)));

    qvWXSlider* normal =
        new qvWXSlider(frame.get(), wxID_ANY, 0, 1, qvWXSlider::SLIDER_NORMAL, true, wxDefaultPosition,
                       wxDefaultSize, wxSL_HORIZONTAL, wxDefaultValidator, "s");
    EXPECT_THROW(normal->Thumb(qvWXSliderThumb::THUMB_NORMAL).GetOtherThumb(), std::runtime_error);
}

} // namespace
