#pragma once

#include "wxUI/qvWXSliderThumb.h"

#include <wx/panel.h>
#include <wx/validate.h>

#include <map>
#include <utility>

// The kit's owner-drawn horizontal slider, with one thumb or a lower and an upper thumb; whole values
// from the minimum to the maximum, or doubles in 10000 steps. Dragging posts wxEVT_SCROLL_THUMBTRACK,
// any other change wxEVT_SCROLL_THUMBRELEASE (command events; int = the thumb type).
class qvWXSlider : public wxPanel {
public:
    enum SLIDER_TYPE { SLIDER_NORMAL = 0, SLIDER_RANGE = 1 };
    using THUMB_TYPE = qvWXSliderThumb::THUMB_TYPE;

    static constexpr int kDoubleSteps = 10000;

    qvWXSlider(wxWindow* parent, int id, double a, double b, SLIDER_TYPE type, bool isDouble,
               const wxPoint& pos, const wxSize& size, long style, const wxValidator& validator,
               const wxString& name);
    // An inert slider without thumbs: every value operation throws std::out_of_range.
    qvWXSlider(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
               const wxValidator& validator, const wxString& name);
    ~qvWXSlider() override = default;

    double GetMin() const { return minValue; }
    double GetMax() const { return maxValue; }
    double GetValue() const;
    double GetValue(const THUMB_TYPE& type) const;
    std::pair<double, double> GetValues() const;
    double GetPreviousValueBeforeScroll() const;
    double GetPreviousValueBeforeScroll(const THUMB_TYPE& type) const;
    double FromThumbValueToFinalValue(int raw) const;
    void SetValue(double value, bool postEvent);
    void SetValue(const THUMB_TYPE& type, double value, bool postEvent, bool refresh);
    void SetMin(double value);
    void SetMax(double value);
    void SetValueFromMousePosition(const wxPoint& p);
    void Enable();
    void Disable();

    // The raw range: (0, 10000) for doubles, the bounds truncated for whole numbers.
    int RawLow() const;
    int RawHigh() const;
    bool IsDouble() const { return isDouble; }
    SLIDER_TYPE GetSliderType() const { return sliderType; }
    int GetMargin() const { return margin; }
    qvWXSliderThumb& Thumb(THUMB_TYPE type) { return thumbs.at(type); }
    const qvWXSliderThumb& Thumb(THUMB_TYPE type) const { return thumbs.at(type); }

    void OnKeyboardPressed(wxKeyEvent& event);

private:
    void OnMouseDown(wxMouseEvent& event);
    void OnMouseUp(wxMouseEvent& event);
    void OnMouseMotion(wxMouseEvent& event);
    void OnMouseLost(wxMouseCaptureLostEvent& event);
    void OnMouseEnter(wxMouseEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void OnMouseClicked(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event) {}
    void OnResize(wxSizeEvent& event);
    qvWXSliderThumb* FirstDragged();

    bool isDouble = false;
    SLIDER_TYPE sliderType = SLIDER_NORMAL;
    double minValue = 0;
    double maxValue = 0;
    int margin = 0;
    std::map<THUMB_TYPE, qvWXSliderThumb> thumbs;
    wxPoint lastMousePosition{0, 0};
};
