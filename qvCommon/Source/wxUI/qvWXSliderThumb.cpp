/*
 * Maps a thumb's raw integer value to a pixel on the slider's track and back, and draws the thumb
 * there. A mouse point enters through SetPosition, which limits it, stores the matching raw value
 * and posts a scroll event; drawing and hit tests go the other way, from value to centre. The
 * pixel position is not stored, so it follows the slider's current size and range. Size, margin,
 * range and the other thumb come through the slider pointer, so the slider must exist whenever
 * these methods run.
 */
#include "wxUI/qvWXSliderThumb.h"

#include "wxUI/QvWXColor.h"
#include "wxUI/qvWXSlider.h"

#include <wx/graphics.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

int fraction_to_value(double f, int lo, int hi) {
    // Rounds instead of truncating: for 0 to 10, a fraction of 0.26 gives 2.6 and so 3.
    return static_cast<int>(std::lround(lo + (static_cast<double>(hi) - lo) * f));
}

double value_to_fraction(int v, int lo, int hi) {
    // An empty range would divide 0 by 0 below; its thumb sits at the start of the track.
    if (hi == lo) {
        return 0;
    }
    return (static_cast<double>(v) - lo) / (static_cast<double>(hi) - lo);
}

qvWXSliderThumb::qvWXSliderThumb(qvWXSlider* owner, int initial, THUMB_TYPE type, double scale)
    : thumbType(type), slider(owner), value(initial), previousValueBeforeScroll(initial) {
    const int side = static_cast<int>(std::ceil(14 * scale));
    size = wxSize(side, side);
}

// Atomics cannot be copied directly, so each is loaded by itself; the copy is not one joint
// snapshot.
qvWXSliderThumb::qvWXSliderThumb(const qvWXSliderThumb& other)
    : dragged(other.dragged.load()), thumbType(other.thumbType), slider(other.slider),
      hovered(other.hovered.load()), value(other.value.load()),
      previousValueBeforeScroll(other.previousValueBeforeScroll.load()), size(other.size) {}

qvWXSliderThumb& qvWXSliderThumb::operator=(const qvWXSliderThumb& other) {
    thumbType = other.thumbType;
    slider = other.slider;
    value = other.value.load();
    size = other.size;
    return *this;
}

int qvWXSliderThumb::GetMin() const {
    return size.x / 2 + slider->GetMargin();
}

int qvWXSliderThumb::GetMax() const {
    return slider->GetSize().x - slider->GetMargin() - size.x / 2;
}

// With a track from 12 to 188 and raw values 0 to 10000, 2500 gives 12 + 176 x 0.25 = 56.
int qvWXSliderThumb::CentreOf(int raw) const {
    const double pixelLo = GetMin();
    const double pixelHi = GetMax();
    const double fraction = value_to_fraction(raw, slider->RawLow(), slider->RawHigh());
    return static_cast<int>(std::lround(pixelLo + (pixelHi - pixelLo) * fraction));
}

wxPoint qvWXSliderThumb::GetPosition() const {
    return wxPoint(CentreOf(value), slider->GetSize().y / 2 + 1);
}

void qvWXSliderThumb::SetValue(int newValue, bool postEvent) {
    value = newValue;
    if (postEvent) {
        PostEvent();
    }
}

void qvWXSliderThumb::SetDragged(bool isDragged) {
    // Repeated calls during one drag keep the value from its start.
    if (isDragged && !dragged) {
        previousValueBeforeScroll = value.load();
    }
    dragged = isDragged;
}

bool qvWXSliderThumb::IsMouseOver(const wxPoint& p) const {
    const wxPoint centre = GetPosition();
    return centre.x - size.x / 2 <= p.x && p.x <= centre.x + size.x / 2 && centre.y - size.y / 2 <= p.y &&
           p.y <= centre.y + size.y / 2;
}

qvWXSliderThumb& qvWXSliderThumb::GetOtherThumb() const {
    if (thumbType == THUMB_LOW) {
        return slider->Thumb(THUMB_HIGH);
    }
    if (thumbType == THUMB_HIGH) {
        return slider->Thumb(THUMB_LOW);
    }
    throw std::runtime_error("Impossible to get other Thumb");
}

void qvWXSliderThumb::SetPosition(const wxPoint& p) {
    double x = p.x;
    if (thumbType != THUMB_NORMAL) {
        const qvWXSliderThumb& other = GetOtherThumb();
        const double otherX = other.GetPosition().x;
        if (thumbType == THUMB_HIGH) {
            // Doubles keep the thumbs from overlapping: with the low thumb at 60 and both 14 wide,
            // the high one stops at 74. Whole numbers keep them one raw step apart instead.
            x = slider->IsDouble() ? std::max(x, otherX + other.size.x / 2 + size.x / 2)
                                   : std::max(x, static_cast<double>(CentreOf(other.value + 1)));
        } else {
            x = slider->IsDouble() ? std::min(x, otherX - other.size.x / 2 - size.x / 2)
                                   : std::min(x, static_cast<double>(CentreOf(other.value - 1)));
        }
    }
    const double pixelLo = GetMin();
    const double pixelHi = GetMax();
    // Keeps the fraction within 0 to 1 and so the value within the raw range.
    x = std::min(std::max(x, pixelLo), pixelHi);
    // A track no longer than one thumb has no length: its only place is the start.
    const double fraction = pixelHi > pixelLo ? (x - pixelLo) / (pixelHi - pixelLo) : 0.0;
    value = fraction_to_value(fraction, slider->RawLow(), slider->RawHigh());
    if (dragged) {
        ScrollEvent();
    } else {
        PostEvent();
    }
}

void qvWXSliderThumb::Post(bool track) {
    wxCommandEvent event(track ? wxEVT_SCROLL_THUMBTRACK : wxEVT_SCROLL_THUMBRELEASE, slider->GetId());
    event.SetEventObject(slider);
    event.SetInt(thumbType);
    // The event is queued and carries just the thumb type, so a handler reads the value from the
    // slider when it runs.
    wxPostEvent(slider->GetEventHandler(), event);
}

void qvWXSliderThumb::ScrollEvent() {
    Post(true);
}

void qvWXSliderThumb::PostEvent() {
    Post(false);
}

void qvWXSliderThumb::OnPaint(wxGraphicsContext* gc, double scale) const {
    QV_UI_COMPONENT_STATE state = QV_UI_NORMAL;
    // Disabled wins over pressed, and pressed over hovered.
    if (!slider->IsEnabled()) {
        state = QV_UI_DISABLED;
    } else if (dragged) {
        state = QV_UI_PRESSED;
    } else if (hovered) {
        state = QV_UI_HOVER;
    }
    gc->SetBrush(wxBrush(QvWXColor::FromTable(QV_UI_FILL, state), wxBRUSHSTYLE_SOLID));
    gc->SetPen(wxPen(QvWXColor::FromTable(QV_UI_OUTLINE, state),
                     static_cast<int>(std::floor(2 * scale + 0.5)), wxPENSTYLE_SOLID));
    const double r = 5 * scale;
    const wxPoint centre = GetPosition();
    gc->DrawEllipse(centre.x - r, centre.y - r, 2 * r, 2 * r);
}
