#pragma once

#include <wx/gdicmn.h>

#include <atomic>

class qvWXSlider;
class wxGraphicsContext;

// One thumb of a qvWXSlider: its raw value, its place on the track, its hover and drag flags.
class qvWXSliderThumb {
public:
    enum THUMB_TYPE { THUMB_NORMAL = 0, THUMB_LOW = 1, THUMB_HIGH = 2 };

    qvWXSliderThumb(qvWXSlider* owner, int initial, THUMB_TYPE type, double scale);
    qvWXSliderThumb(const qvWXSliderThumb& other);
    // Copies the type, the slider, the value and the size; the flags keep their values.
    qvWXSliderThumb& operator=(const qvWXSliderThumb& other);

    wxPoint GetPosition() const;
    int GetMin() const;
    int GetMax() const;
    int GetValue() const { return value; }
    int GetPreviousValueBeforeScroll() const { return previousValueBeforeScroll; }
    void SetValue(int newValue, bool postEvent);
    bool IsDragged() const { return dragged; }
    void SetDragged(bool isDragged);
    bool IsHovered() const { return hovered; }
    void SetHovered(bool isHovered) { hovered = isHovered; }
    bool IsMouseOver(const wxPoint& p) const;
    qvWXSliderThumb& GetOtherThumb() const;
    void SetPosition(const wxPoint& p);
    void ScrollEvent();
    void PostEvent();
    void OnPaint(wxGraphicsContext* gc, double scale) const;
    const wxSize& GetSize() const { return size; }
    THUMB_TYPE GetType() const { return thumbType; }
    // The centre x of a raw value for this thumb.
    int CentreOf(int raw) const;

private:
    void Post(bool track);

    std::atomic<bool> dragged{false};
    THUMB_TYPE thumbType;
    qvWXSlider* slider;
    std::atomic<bool> hovered{false};
    std::atomic<int> value;
    std::atomic<int> previousValueBeforeScroll;
    wxSize size;
};

// round(lo + (hi - lo) x f), the difference taken in double.
int fraction_to_value(double f, int lo, int hi);
// (v - lo) / (hi - lo); 0 when the range is empty.
double value_to_fraction(int v, int lo, int hi);
