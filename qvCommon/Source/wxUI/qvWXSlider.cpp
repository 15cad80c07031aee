/*
 * Runs a horizontal slider with one thumb or with a low and a high one, kept in thumbs by type.
 * Each thumb stores a whole raw value: the value itself on an integer slider, or a step from 0 to
 * kDoubleSteps on a double one; SetValue and FromThumbValueToFinalValue convert between the two. A
 * press marks a thumb as dragged, motion moves it and release lets it go, with the mouse captured
 * in between. Holding Shift switches from following the pointer to moving one raw step at a time.
 */
#include "wxUI/qvWXSlider.h"

#include "wxUI/QvWXColor.h"
#include "wxUI/qvWXDrawUtils.h"

#include <wx/dcbuffer.h>
#include <wx/graphics.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

qvWXSlider::qvWXSlider(wxWindow* parent, int id, double a, double b, SLIDER_TYPE type, bool doubles,
                       const wxPoint& pos, const wxSize& size, long style, const wxValidator&,
                       const wxString& name)
    : wxPanel(parent, id, pos, size, style, name) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The style must be exactly wxSL_HORIZONTAL; even that flag combined with another one throws.
    if (style != wxSL_HORIZONTAL) {
        throw std::runtime_error("Styles not implemented");
    }
    const double s = QV_GetDPIScaleFactor(this);
    sliderType = type;
    isDouble = doubles;
    // The bounds may come in either order. They and isDouble must be set before the thumbs are
    // built, because RawLow() and RawHigh() read them.
    minValue = std::min(a, b);
    maxValue = std::max(a, b);
    margin = static_cast<int>(std::floor(0 * s + 0.5));
    if (type == SLIDER_NORMAL) {
        thumbs.emplace(qvWXSliderThumb::THUMB_NORMAL,
                       qvWXSliderThumb(this, RawLow(), qvWXSliderThumb::THUMB_NORMAL, s));
    } else if (type == SLIDER_RANGE) {
        thumbs.emplace(qvWXSliderThumb::THUMB_LOW,
                       qvWXSliderThumb(this, RawLow(), qvWXSliderThumb::THUMB_LOW, s));
        thumbs.emplace(qvWXSliderThumb::THUMB_HIGH,
                       qvWXSliderThumb(this, RawHigh(), qvWXSliderThumb::THUMB_HIGH, s));
    } else {
        throw std::runtime_error("Unknown Slider Type Not implemented");
    }
    // The height leaves at least 2 pixels beyond the thumb, and a size of -1 gives way to these
    // minimums.
    const int thumbHeight = thumbs.begin()->second.GetSize().y;
    wxPanel::SetMinSize(
        wxSize(std::max(size.x, static_cast<int>(std::ceil(35 * s))), std::max(thumbHeight + 2, size.y)));
    Bind(wxEVT_LEFT_DOWN, &qvWXSlider::OnMouseDown, this);
    Bind(wxEVT_LEFT_UP, &qvWXSlider::OnMouseUp, this);
    Bind(wxEVT_MOTION, &qvWXSlider::OnMouseMotion, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &qvWXSlider::OnMouseLost, this);
    Bind(wxEVT_ENTER_WINDOW, &qvWXSlider::OnMouseEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &qvWXSlider::OnMouseLeave, this);
    // Handlers bound later run first, so OnMouseClicked sees a press before OnMouseDown, and its
    // Skip() passes the event on.
    Bind(wxEVT_LEFT_DOWN, &qvWXSlider::OnMouseClicked, this);
    Bind(wxEVT_PAINT, &qvWXSlider::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &qvWXSlider::OnEraseBackground, this);
    Bind(wxEVT_SIZE, &qvWXSlider::OnResize, this);
}

qvWXSlider::qvWXSlider(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                       const wxValidator&, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

int qvWXSlider::RawLow() const {
    return isDouble ? 0 : static_cast<int>(minValue);
}

int qvWXSlider::RawHigh() const {
    return isDouble ? kDoubleSteps : static_cast<int>(maxValue);
}

double qvWXSlider::FromThumbValueToFinalValue(int raw) const {
    if (isDouble) {
        // Raw 0 gives minValue and kDoubleSteps gives maxValue; half of kDoubleSteps in a range
        // from 2 to 4 gives 3.
        return minValue + (maxValue - minValue) * raw / kDoubleSteps;
    }
    return raw;
}

double qvWXSlider::GetValue() const {
    if (sliderType != SLIDER_NORMAL) {
        throw std::runtime_error("GetValue only available for Normal Slider");
    }
    return GetValue(qvWXSliderThumb::THUMB_NORMAL);
}

double qvWXSlider::GetValue(const THUMB_TYPE& type) const {
    return FromThumbValueToFinalValue(thumbs.at(type).GetValue());
}

std::pair<double, double> qvWXSlider::GetValues() const {
    if (sliderType != SLIDER_RANGE) {
        throw std::runtime_error("GetValues only available for Range Slider");
    }
    // Range values are cut towards zero on a double slider too, so 2.9 is returned as 2 and -2.9
    // as -2.
    return {std::trunc(GetValue(qvWXSliderThumb::THUMB_LOW)),
            std::trunc(GetValue(qvWXSliderThumb::THUMB_HIGH))};
}

double qvWXSlider::GetPreviousValueBeforeScroll() const {
    if (sliderType != SLIDER_NORMAL) {
        throw std::runtime_error("GetValue only available for Normal Slider");
    }
    return GetPreviousValueBeforeScroll(qvWXSliderThumb::THUMB_NORMAL);
}

double qvWXSlider::GetPreviousValueBeforeScroll(const THUMB_TYPE& type) const {
    return FromThumbValueToFinalValue(thumbs.at(type).GetPreviousValueBeforeScroll());
}

void qvWXSlider::SetValue(double value, bool postEvent) {
    if (sliderType != SLIDER_NORMAL) {
        throw std::runtime_error("SetValue only available for Normal Slider");
    }
    SetValue(qvWXSliderThumb::THUMB_NORMAL, value, postEvent, true);
}

void qvWXSlider::SetValue(const THUMB_TYPE& type, double value, bool postEvent, bool refresh) {
    // at() throws std::out_of_range for a thumb type that this slider was not built with.
    qvWXSliderThumb& thumb = thumbs.at(type);
    if (isDouble) {
        // Equal bounds hold one value: the start of the range.
        value = maxValue > minValue ? (value - minValue) / (maxValue - minValue) * kDoubleSteps : 0;
    }
    // NaN and the infinities leave the thumb where it is.
    if (!std::isfinite(value)) {
        return;
    }
    // Casting a double outside the range of int is undefined, so it is cut and clamped first; 7.9
    // becomes 7.
    const double clamped = std::min(std::max(std::trunc(value), -2147483648.0), 2147483647.0);
    const int raw = static_cast<int>(clamped);
    // An unchanged raw value causes no event and no repaint. On a double slider this includes
    // changes too small to reach another step.
    if (thumb.GetValue() == raw) {
        return;
    }
    thumb.SetValue(raw, postEvent);
    // SetMin and SetMax pass false here and repaint once at their end.
    if (refresh) {
        Refresh();
    }
}

void qvWXSlider::SetMax(double value) {
    // A maximum below minValue is raised to it, so the bounds never cross.
    const double m = std::max(minValue, value);
    if (sliderType == SLIDER_RANGE) {
        // The low thumb needs a look only when the high one had to move. On an integer slider from
        // 0 with thumbs at 40 and 60, a maximum of 50 sends only the high one to 50, while 30
        // sends them to 29 and 30.
        if (m < GetValue(qvWXSliderThumb::THUMB_HIGH)) {
            SetValue(qvWXSliderThumb::THUMB_HIGH, m, true, false);
            if (m < GetValue(qvWXSliderThumb::THUMB_LOW)) {
                SetValue(qvWXSliderThumb::THUMB_LOW, m - 1, true, false);
            }
        }
    } else if (m < GetValue(qvWXSliderThumb::THUMB_NORMAL)) {
        SetValue(qvWXSliderThumb::THUMB_NORMAL, m, true, false);
    }
    maxValue = m;
    Refresh();
}

void qvWXSlider::SetMin(double value) {
    const double m = std::min(maxValue, value);
    // Mirrors SetMax: with thumbs at 40 and 60 and a maximum of 100, a minimum of 70 sends them to
    // 70 and 71.
    if (sliderType == SLIDER_RANGE) {
        if (m > GetValue(qvWXSliderThumb::THUMB_LOW)) {
            SetValue(qvWXSliderThumb::THUMB_LOW, m, true, false);
            if (m > GetValue(qvWXSliderThumb::THUMB_HIGH)) {
                SetValue(qvWXSliderThumb::THUMB_HIGH, m + 1, true, false);
            }
        }
    } else if (m > GetValue(qvWXSliderThumb::THUMB_NORMAL)) {
        SetValue(qvWXSliderThumb::THUMB_NORMAL, m, true, false);
    }
    minValue = m;
    Refresh();
}

// Only thumbs marked as dragged follow the pointer, so a press that hit none moves nothing.
void qvWXSlider::SetValueFromMousePosition(const wxPoint& p) {
    for (auto& [type, thumb] : thumbs) {
        if (thumb.IsDragged()) {
            thumb.SetPosition(p);
        }
    }
}

void qvWXSlider::Enable() {
    wxWindow::Enable(true);
    // OnPaint picks the track colours from IsEnabled(), so the change must be repainted.
    Refresh();
}

void qvWXSlider::Disable() {
    wxWindow::Enable(false);
    Refresh();
}

// The thumb remains owned by thumbs; null means that no drag is going on.
qvWXSliderThumb* qvWXSlider::FirstDragged() {
    for (auto& [type, thumb] : thumbs) {
        if (thumb.IsDragged()) {
            return &thumb;
        }
    }
    return nullptr;
}

void qvWXSlider::OnMouseClicked(wxMouseEvent& event) {
    // Comes before the early returns so that OnMouseDown gets the press in every case.
    event.Skip();
    if (sliderType != SLIDER_NORMAL || !IsEnabled()) {
        return;
    }
    qvWXSliderThumb& thumb = thumbs.at(qvWXSliderThumb::THUMB_NORMAL);
    // A press this close to the thumb is left to OnMouseDown, so grabbing it does not make it
    // jump.
    if (std::abs(event.GetX() - thumb.GetPosition().x) < 14) {
        return;
    }
    const bool vertical = (GetWindowStyle() & wxSL_VERTICAL) != 0;
    const int q = vertical ? event.GetY() : event.GetX();
    const int length = vertical ? GetClientSize().y : GetClientSize().x;
    // Presses within 10 pixels of either end are ignored.
    if (q - 10 < 0 || q - 10 >= length - 20) {
        return;
    }
    const double available = length - 38;
    // A slider too short for its track margins has no place to map the press to.
    if (available <= 0) {
        return;
    }
    // Maps the press to a share of the track, held between its ends. With a length of 238 there
    // are 200 pixels available, so a press at 68 gives t = 50, a quarter of the range, or 25
    // between 0 and 100.
    const double t = std::min(available, std::max(0.0, static_cast<double>(q - 18)));
    double v = minValue + (maxValue - minValue) * t / available;
    if (!isDouble) {
        v = std::floor(v + 0.5);
    }
    // Marking the thumb as dragged lets the same press carry on as a drag through OnMouseDown and
    // OnMouseMotion.
    thumb.SetDragged(true);
    SetValue(qvWXSliderThumb::THUMB_NORMAL, v, true, true);
}

void qvWXSlider::OnMouseDown(wxMouseEvent& event) {
    if (!IsEnabled()) {
        return;
    }
    for (auto& [type, thumb] : thumbs) {
        if (thumb.IsMouseOver(event.GetPosition())) {
            thumb.SetDragged(true);
            thumb.SetHovered(false);
            // Only the first thumb hit is taken, so overlapping thumbs are not grabbed together.
            break;
        }
    }
    // OnMouseMotion measures its distances from here.
    lastMousePosition = event.GetPosition();
    // With Shift held the press leaves the value alone, ready for single steps.
    if (!wxGetKeyState(WXK_SHIFT)) {
        SetValueFromMousePosition(event.GetPosition());
    }
    // The capture keeps motion and release coming while the pointer is outside the slider.
    CaptureMouse();
    Refresh();
}

void qvWXSlider::OnMouseMotion(wxMouseEvent& event) {
    if (!IsEnabled()) {
        return;
    }
    const wxPoint p = event.GetPosition();
    if (event.GetEventType() == wxEVT_MOTION && event.LeftIsDown()) {
        const int threshold = static_cast<int>(5 * QV_GetDPIScaleFactor(this));
        // Taken before lastMousePosition moves, so both threshold tests below see the same
        // distance.
        const int d = std::abs(p.x - lastMousePosition.x);
        if (!wxGetKeyState(WXK_SHIFT)) {
            if (d > threshold) {
                lastMousePosition = p;
            }
            SetValueFromMousePosition(p);
            Refresh();
            if (d > threshold) {
                // Refresh() only queues a repaint; after a jump beyond the threshold, Update()
                // paints at once so the thumb keeps up with the pointer.
                Update();
            }
            return;
        }
        qvWXSliderThumb* thumb = FirstDragged();
        // A shorter move returns without storing the position, so slow movement adds up until it
        // passes the threshold.
        if (thumb == nullptr || d <= threshold) {
            return;
        }
        const int step = p.x > lastMousePosition.x ? 1 : -1;
        // One step for each move beyond the threshold, whatever its length: 6 and 60 pixels both
        // change the raw value by 1, within the bounds. The value is set without an event, and the
        // next line posts it.
        thumb->SetValue(std::min(std::max(thumb->GetValue() + step, RawLow()), RawHigh()), false);
        thumb->PostEvent();
        lastMousePosition = p;
        Refresh();
        return;
    }
    bool changed = false;
    for (auto& [type, thumb] : thumbs) {
        const bool over = thumb.IsMouseOver(p);
        // Collects changes over the thumbs, so plain pointer movement repaints only when a hover
        // state flips.
        changed = changed || over != thumb.IsHovered();
        thumb.SetHovered(over);
    }
    if (changed) {
        Refresh();
    }
}

void qvWXSlider::OnMouseUp(wxMouseEvent& event) {
    if (!IsEnabled()) {
        return;
    }
    const bool shift = wxGetKeyState(WXK_SHIFT);
    for (auto& [type, thumb] : thumbs) {
        if (thumb.IsDragged()) {
            thumb.SetDragged(false);
            // After a Shift drag the thumb keeps the value it was stepped to instead of jumping to
            // the pointer.
            if (!shift) {
                thumb.SetPosition(event.GetPosition());
            }
        }
    }
    // The capture may be gone already, and releasing one that is not held is an error in
    // wxWidgets.
    if (HasCapture()) {
        ReleaseMouse();
    }
    Refresh();
}

// Ends the drag with the thumbs where they are. It does not check IsEnabled(), so a slider
// disabled in mid-drag also drops its drag state.
void qvWXSlider::OnMouseLost(wxMouseCaptureLostEvent&) {
    for (auto& [type, thumb] : thumbs) {
        thumb.SetDragged(false);
        thumb.SetHovered(false);
    }
    Refresh();
}

void qvWXSlider::OnMouseEnter(wxMouseEvent& event) {
    if (!IsEnabled()) {
        return;
    }
    for (auto& [type, thumb] : thumbs) {
        if (thumb.IsMouseOver(event.GetPosition())) {
            thumb.SetHovered(true);
            break;
        }
    }
    Refresh();
}

void qvWXSlider::OnMouseLeave(wxMouseEvent&) {
    if (!IsEnabled()) {
        return;
    }
    for (auto& [type, thumb] : thumbs) {
        thumb.SetHovered(false);
    }
    Refresh();
}

void qvWXSlider::OnKeyboardPressed(wxKeyEvent& event) {
    if (!HasFocus() || sliderType == SLIDER_RANGE) {
        event.Skip();
        return;
    }
    qvWXSliderThumb& thumb = thumbs.at(qvWXSliderThumb::THUMB_NORMAL);
    int step = 0;
    if (wxGetKeyState(WXK_LEFT) || wxGetKeyState(WXK_DOWN)) {
        step = -1;
    } else if (wxGetKeyState(WXK_RIGHT) || wxGetKeyState(WXK_UP)) {
        step = 1;
    }
    if (step != 0) {
        const int raw = std::min(std::max(thumb.GetValue() + step, RawLow()), RawHigh());
        SetValue(qvWXSliderThumb::THUMB_NORMAL, FromThumbValueToFinalValue(raw), true, true);
    }
}

void qvWXSlider::OnPaint(wxPaintEvent& event) {
    const double s = QV_GetDPIScaleFactor(this);
    const QV_UI_COMPONENT_STATE state = IsEnabled() ? QV_UI_NORMAL : QV_UI_DISABLED;
    wxAutoBufferedPaintDC dc(this);
    // The background uses the normal colour even when disabled; only the track, the span and what
    // the thumbs draw can differ.
    dc.SetBackground(wxBrush(QvWXColor::FromTable(QV_UI_BACKGROUND, QV_UI_NORMAL), wxBRUSHSTYLE_SOLID));
    dc.SetPen(*wxMEDIUM_GREY_PEN);
    dc.SetBrush(*wxMEDIUM_GREY_BRUSH);
    dc.Clear();
    const std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (gc) {
        const wxSize size = GetSize();
        const double th = 2 * s;
        gc->SetBrush(wxBrush(QvWXColor::FromTable(QV_UI_SEPARATOR, state)));
        // At a height of 24 and a scale of 1.0 the track is 2 high and starts at y 12.
        gc->DrawRectangle(margin, 1 + size.y * 0.5 - th / 2, size.x - 2.0 * margin, th);
        if (sliderType == SLIDER_RANGE) {
            const QvWXColor span = QvWXColor::FromTable(QV_UI_ACCENT, state);
            gc->SetPen(wxPen(span, 1, wxPENSTYLE_SOLID));
            gc->SetBrush(wxBrush(span, wxBRUSHSTYLE_SOLID));
            // The accent span joins the x positions of the two thumbs, and it is drawn before them
            // so that they cover its ends.
            const double xl = thumbs.at(qvWXSliderThumb::THUMB_LOW).GetPosition().x;
            const double xh = thumbs.at(qvWXSliderThumb::THUMB_HIGH).GetPosition().x;
            gc->DrawRectangle(xl, size.y * 0.5 - th / 2, xh - xl, th + 2);
        }
        for (const auto& [type, thumb] : thumbs) {
            thumb.OnPaint(gc.get(), s);
        }
    }
    event.Skip();
}

// The track and the span are laid out from the current size at each paint, so a resize needs only
// a repaint here.
void qvWXSlider::OnResize(wxSizeEvent&) {
    Refresh();
}
