#pragma once

#include <wx/panel.h>

class qvPopup;
class wxBoxSizer;
class wxSlider;
class wxSpinCtrl;
class wxSpinCtrlDouble;
class wxSpinDoubleEvent;
class wxSpinEvent;
class wxStaticText;

// A spin control, a label and a native slider kept in step: whole numbers over the same range, or
// doubles with a 2000-step slider on a cubic curve (finer at the low end). After each change an
// optional callback rewrites the label and a change event goes to the event target.
class pfSpinSlider : public wxPanel {
public:
    pfSpinSlider(wxWindow* parent, qvPopup* popup, int id, wxWindow* eventTarget, const wxString& labelText,
                 long long value, long long min, long long max, bool (*intCallback)(int, wxString&),
                 unsigned long labelWidth, bool hideSpin);
    pfSpinSlider(wxWindow* parent, qvPopup* popup, int id, wxWindow* eventTarget, const wxString& labelText,
                 double initial, double min, double max, bool (*doubleCallback)(double, wxString&),
                 unsigned long labelWidth, long long extraDigits, bool hideSpin);
    ~pfSpinSlider() override = default;

    long long GetValue() const { return value; }
    double GetValueD() const { return valueD; }
    double GetValueDRounded() const;
    void SetValue(long long v);
    void SetValue(double v);
    void SetValue(float v) { SetValue(static_cast<double>(v)); }
    double ValueDoubleFromSlider(long long position) const;
    long long SliderValueFromDouble(double v) const;
    void UpdateDigits();
    void UpdateFromSpin();
    void ValueUpdated(bool updateDigits);

    void OnSliderUpdate(wxCommandEvent& event);
    void OnSpinUpdate(wxSpinEvent& event);
    void OnSpinUpdateD(wxSpinDoubleEvent& event);
    void OnSps64extUpdate(wxCommandEvent& event);
    void OnChildWindowEnter(wxMouseEvent& event);
    void OnChildLeaveEnter(wxMouseEvent& event);
    void OnMousemove(wxMouseEvent& event);
    void OnSps64extUpdateEnter(wxKeyEvent& event);

    wxStaticText* label = nullptr;
    wxSpinCtrl* spinCtrl = nullptr;
    wxSpinCtrlDouble* spinCtrlDouble = nullptr;
    wxSlider* slider = nullptr;
    bool (*intCallback)(int, wxString&) = nullptr;
    bool (*doubleCallback)(double, wxString&) = nullptr;
    unsigned long labelWidth = 0;
    long long extraDigits = 0;
    long long digits = -1;
    wxBoxSizer* sizer = nullptr;
    wxWindow* eventTarget = nullptr;
    bool isDouble = false;
    bool useCurve = true;
    double curveExponent = 3.0;
    bool hideSpin = false;
    long long value = 0;
    long long sliderInitial = 0;
    long long sliderMin = 0;
    long long sliderMax = 0;
    double valueD = 0;
    double initialValueD = 0;
    double minD = 0;
    double maxD = 0;

private:
    void Init(wxWindow* target, const wxString& labelText);
    wxWindow* SpinInUse() const;
    void MoveSlider(long long position);
    // Shows v in the spin control in use; the text events that the toolkit sends for it are ignored.
    void ShowInSpin(double v);
    wxString TypedText(const wxCommandEvent& event) const;

    bool showingInSpin = false;
    long SpinStyle(qvPopup* popup) const;
};
