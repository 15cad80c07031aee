/*
 * Checks the slider from construction through value mapping to mouse dragging, for one thumb and
 * for a range of two. Values set by code and by mouse both end in an integer held by a thumb,
 * which the slider maps back to its own range. Dragging follows a press, moves and a release, with
 * track events on the way and a release event at the end. Events are posted, so each test pumps
 * the loop before it reads a counter.
 */
#include "wxUI/qvWXSlider.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using Thumb = qvWXSliderThumb;

class qvWXSliderTest : public ::testing::Test {
protected:
    dmtest::TestFrame frame;
    qvWXSlider* slider = nullptr;

    // At the default width of 114 the thumb centre travels from x = 7 to x = 107. That is 100
    // pixels, so with bounds 0 and 100 one pixel is one unit. Each call makes a new slider and
    // leaves the earlier one to the frame.
    qvWXSlider* make(double a, double b, qvWXSlider::SLIDER_TYPE type, bool isDouble, int width = 114) {
        slider = new qvWXSlider(frame.get(), 42, a, b, type, isDouble, wxDefaultPosition, wxDefaultSize,
                                wxSL_HORIZONTAL, wxDefaultValidator, "slider");
        frame.place(slider, wxSize(width, 16));
        return slider;
    }
};

TEST_F(qvWXSliderTest, ConstructionBoundsAndMisuse) {
    make(0, 1, qvWXSlider::SLIDER_NORMAL, true);
    EXPECT_EQ(slider->GetValue(), 0);
    EXPECT_EQ(slider->GetMinSize(), wxSize(35, 16));
    // The accessors are tied to the slider type: the pair exists only for a range, and the value
    // without a thumb only for a single one. Using the wrong one throws.
    EXPECT_THROW(slider->GetValues(), std::runtime_error);
    make(0, 1, qvWXSlider::SLIDER_RANGE, true);
    EXPECT_EQ(slider->GetValue(Thumb::THUMB_LOW), 0);
    EXPECT_EQ(slider->GetValue(Thumb::THUMB_HIGH), 1);
    EXPECT_THROW(slider->GetValue(), std::runtime_error);
    EXPECT_THROW(slider->SetValue(0.5, false), std::runtime_error);
    // Bounds in the wrong order are swapped, so 8 and 2 give a minimum of 2 and thumbs at 2 and 8.
    make(8, 2, qvWXSlider::SLIDER_RANGE, false);
    EXPECT_EQ(slider->GetMin(), 2);
    EXPECT_EQ(slider->GetValues(), std::make_pair(2.0, 8.0));
    EXPECT_THROW(new qvWXSlider(frame.get(), 1, 0, 1, qvWXSlider::SLIDER_NORMAL, true, wxDefaultPosition,
                                wxDefaultSize, wxSL_HORIZONTAL | wxSL_VERTICAL, wxDefaultValidator, "s"),
                 std::runtime_error);
    // This constructor takes no bounds and creates no thumbs, so looking one up throws
    // out_of_range.
    qvWXSlider inert(frame.get(), 1, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "s");
    EXPECT_THROW(inert.GetValue(Thumb::THUMB_NORMAL), std::out_of_range);
}

TEST_F(qvWXSliderTest, SetValueMapsAndNeverGoesThroughNaN) {
    // A double slider stores a raw integer from 0 to 10000: 0.25 of 0 to 1 is 2500, and 0 in -1 to
    // 1 is 5000. An integer slider stores the value itself, cut towards zero, so 3.9 is 3. Equal
    // bounds give raw 0 and read back as the bound, NaN gives raw 0, and 1e300 stops at the
    // largest int.
    const struct {
        double a, b;
        bool isDouble;
        double value;
        int raw;
        double final;
    } cases[] = {
        {0, 10, false, 3.9, 3, 3},
        {0, 1, true, 0.25, 2500, 0.25},
        {-1, 1, true, 0, 5000, 0},
        {2, 8, false, 8, 8, 8},
        {0, 1, true, 1, 10000, 1},
        {5, 5, true, 5, 0, 5},
        {5, 5, true, 7, 0, 5},
        {0, 1, true, std::nan(""), 0, 0},
        {0, 10, false, 1e300, 2147483647, 2147483647},
    };
    for (const auto& c : cases) {
        make(c.a, c.b, qvWXSlider::SLIDER_NORMAL, c.isDouble);
        slider->SetValue(c.value, false);
        EXPECT_EQ(slider->Thumb(Thumb::THUMB_NORMAL).GetValue(), c.raw) << c.value;
        EXPECT_DOUBLE_EQ(slider->GetValue(), c.final) << c.value;
    }
}

TEST_F(qvWXSliderTest, BoundsMoveTheValuesAndPost) {
    make(0, 10, qvWXSlider::SLIDER_NORMAL, false);
    slider->SetValue(8, false);
    dmtest::EventCounter released(slider, wxEVT_SCROLL_THUMBRELEASE);
    // Lowering the maximum below the value 8 pulls it down to 5, and that change alone posts the
    // release event.
    slider->SetMax(5);
    dmtest::pumpEvents(30);
    EXPECT_EQ(slider->GetValue(), 5);
    EXPECT_EQ(released.count, 1);
    EXPECT_EQ(released.lastId, 42);
    slider->SetValue(5, true);
    dmtest::pumpEvents(30);
    EXPECT_EQ(released.count, 1) << "the current value posts nothing";

    make(0, 10, qvWXSlider::SLIDER_RANGE, false);
    // A maximum below the minimum is raised to it, so -3 becomes 0 and both thumbs end at 0.
    slider->SetMax(-3);
    EXPECT_EQ(slider->GetMax(), 0);
    EXPECT_EQ(slider->GetValue(Thumb::THUMB_HIGH), 0);
    EXPECT_EQ(slider->GetValue(Thumb::THUMB_LOW), 0);
}

TEST_F(qvWXSliderTest, DraggingPostsTrackThenRelease) {
    make(0, 100, qvWXSlider::SLIDER_NORMAL, false);
    dmtest::EventCounter tracked(slider, wxEVT_SCROLL_THUMBTRACK);
    dmtest::EventCounter released(slider, wxEVT_SCROLL_THUMBRELEASE);
    const wxPoint thumb = slider->Thumb(Thumb::THUMB_NORMAL).GetPosition();
    dmtest::sendMouse(slider, wxEVT_LEFT_DOWN, thumb, true);
    EXPECT_TRUE(slider->Thumb(Thumb::THUMB_NORMAL).IsDragged());
    // From x = 57 the value is (57 - 7) / 100 of the range, so 50. The same move is sent twice to
    // show that one without change still posts a track event.
    dmtest::sendMouse(slider, wxEVT_MOTION, wxPoint(57, 9), true);
    dmtest::sendMouse(slider, wxEVT_MOTION, wxPoint(57, 9), true);
    EXPECT_EQ(slider->GetValue(), 50);
    dmtest::sendMouse(slider, wxEVT_MOTION, wxPoint(500, 9), true);
    EXPECT_EQ(slider->GetValue(), 100) << "clamped to the track";
    dmtest::sendMouse(slider, wxEVT_LEFT_UP, wxPoint(107, 9));
    dmtest::pumpEvents(30);
    // The press and three moves make 4 track events; the button release adds none.
    EXPECT_EQ(tracked.count, 4) << "the press and every move while dragging, even without change";
    EXPECT_EQ(released.count, 1);
    EXPECT_FALSE(slider->HasCapture());
    // The value from before the press is kept through the whole drag.
    EXPECT_EQ(slider->GetPreviousValueBeforeScroll(), 0);
}

TEST_F(qvWXSliderTest, PressBindingsRunClickedFirst) {
    make(0, 100, qvWXSlider::SLIDER_NORMAL, false);
    // 8 to 13 pixels from the thumb centre: the jump is refused, then the drag starts from the press.
    dmtest::sendMouse(slider, wxEVT_LEFT_DOWN, wxPoint(7 + 10, 9), true);
    dmtest::sendMouse(slider, wxEVT_LEFT_UP, wxPoint(7 + 10, 9));
    EXPECT_EQ(slider->GetValue(), 0) << "no thumb under the press: nothing is dragged";

    // Far from the thumb: the click handler maps the press (t = q - 18 over L - 38), marks the thumb
    // dragged, then the press handler moves it under the mouse.
    dmtest::EventCounter tracked(slider, wxEVT_SCROLL_THUMBTRACK);
    dmtest::EventCounter released(slider, wxEVT_SCROLL_THUMBRELEASE);
    dmtest::sendMouse(slider, wxEVT_LEFT_DOWN, wxPoint(57, 9), true);
    EXPECT_TRUE(slider->Thumb(Thumb::THUMB_NORMAL).IsDragged());
    // The two handlers map the same point differently, so the value tells which ran last: 50 is
    // (57 - 7) / 100, the mapping used while dragging.
    EXPECT_EQ(slider->GetValue(), 50) << "the press handler ran after the click handler";
    dmtest::pumpEvents(30);
    EXPECT_EQ(released.count, 1) << "the click handler's SetValue";
    EXPECT_EQ(tracked.count, 1) << "the press handler's move of a dragged thumb";
    dmtest::sendMouse(slider, wxEVT_LEFT_UP, wxPoint(57, 9));
}

TEST_F(qvWXSliderTest, RangeThumbsDoNotCross) {
    make(2, 8, qvWXSlider::SLIDER_RANGE, false);
    const wxPoint high = slider->Thumb(Thumb::THUMB_HIGH).GetPosition();
    dmtest::sendMouse(slider, wxEVT_LEFT_DOWN, high, true);
    // x = 0 would map to the minimum 2, where the lower thumb already is. The upper one stops a
    // step earlier, at 3.
    dmtest::sendMouse(slider, wxEVT_MOTION, wxPoint(0, 9), true);
    dmtest::sendMouse(slider, wxEVT_LEFT_UP, wxPoint(0, 9));
    EXPECT_EQ(slider->GetValues(), std::make_pair(2.0, 3.0)) << "one value above the lower thumb";
}

TEST_F(qvWXSliderTest, EqualBoundsAndAZeroLengthTrack) {
    // A width of 14 equals the thumb's own, so the centre has no distance to travel. With equal
    // bounds as well, both the pixel range and the value range are zero, and the mouse must still
    // leave the value at 5.
    make(5, 5, qvWXSlider::SLIDER_NORMAL, false, 14);
    dmtest::sendMouse(slider, wxEVT_LEFT_DOWN, wxPoint(7, 9), true);
    dmtest::sendMouse(slider, wxEVT_MOTION, wxPoint(40, 9), true);
    dmtest::sendMouse(slider, wxEVT_LEFT_UP, wxPoint(40, 9));
    EXPECT_EQ(slider->GetValue(), 5);
    // Here the track has its usual length and the bounds alone are equal, this time on a double
    // slider.
    make(3, 3, qvWXSlider::SLIDER_NORMAL, true);
    dmtest::sendMouse(slider, wxEVT_LEFT_DOWN, wxPoint(80, 9), true);
    dmtest::sendMouse(slider, wxEVT_LEFT_UP, wxPoint(80, 9));
    EXPECT_EQ(slider->GetValue(), 3);
}

} // namespace
