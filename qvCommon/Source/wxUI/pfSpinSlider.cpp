/*
 * Keeps a spin control, a slider and a label in step with one number, held in value for whole
 * numbers or valueD for doubles. Input from the slider, the spin arrows or typing stores the
 * number, moves the other control and ends in ValueUpdated, which rewrites the label and posts the
 * event. showingInSpin breaks the loop in which writing to the spin control would count as typing.
 * Each constructor must create its spin control before Init, which reads the first value from it.
 */
#include "wxUI/pfSpinSlider.h"

#include "Adobe/oltHost.h"
#include "wxUI/qvPopup.h"

#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// (x)^e for a fraction kept within 0..1, so that no value outside the bounds yields NaN.
double curve(double fraction, double exponent) {
    // Clamping alone would let a NaN through, so it is sent to the low end here.
    if (!std::isfinite(fraction)) {
        return 0;
    }
    return std::pow(std::min(std::max(fraction, 0.0), 1.0), exponent);
}

} // namespace

long pfSpinSlider::SpinStyle(qvPopup* popup) const {
    return wxSP_ARROW_KEYS | wxALIGN_CENTRE | (popup->colorManagerStyleActive ? wxBORDER_NONE : 0);
}

pfSpinSlider::pfSpinSlider(wxWindow* parent, qvPopup* popup, int id, wxWindow* target,
                           const wxString& labelText, long long initial, long long min, long long max,
                           bool (*callback)(int, wxString&), unsigned long width, bool hidden)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel"),
      intCallback(callback), labelWidth(width), hideSpin(hidden), sliderInitial(initial), sliderMin(min),
      sliderMax(max) {
    spinCtrl =
        new wxSpinCtrl(this, wxID_ANY, wxString(), wxDefaultPosition,
                       wxSize(popup->host->GetScaledIntPixel(56), -1), SpinStyle(popup),
                       static_cast<int>(min), static_cast<int>(max), static_cast<int>(initial), "wxSpinCtrl");
    spinCtrl->Bind(wxEVT_SPINCTRL, &pfSpinSlider::OnSpinUpdate, this);
    Init(target, labelText);
}

pfSpinSlider::pfSpinSlider(wxWindow* parent, qvPopup* popup, int id, wxWindow* target,
                           const wxString& labelText, double initial, double min, double max,
                           bool (*callback)(double, wxString&), unsigned long width, long long extra,
                           bool hidden)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel"),
      doubleCallback(callback), labelWidth(width), extraDigits(extra), isDouble(true), hideSpin(hidden),
      sliderMin(0), sliderMax(2000), initialValueD(initial), minD(min), maxD(max) {
    // Set here because the conversion reads sliderMin, sliderMax, minD and maxD, which are
    // declared, and so initialised, after sliderInitial.
    sliderInitial = SliderValueFromDouble(initial);
    spinCtrlDouble = new wxSpinCtrlDouble(this, wxID_ANY, wxString(), wxDefaultPosition,
                                          wxSize(popup->host->GetScaledIntPixel(56), -1), SpinStyle(popup),
                                          static_cast<int>(min), static_cast<int>(max),
                                          static_cast<int>(initial), 1.0, "wxSpinCtrlDouble");
    spinCtrlDouble->SetDigits(0);
    spinCtrlDouble->Bind(wxEVT_SPINCTRLDOUBLE, &pfSpinSlider::OnSpinUpdateD, this);
    Init(target, labelText);
}

wxWindow* pfSpinSlider::SpinInUse() const {
    return isDouble ? static_cast<wxWindow*>(spinCtrlDouble) : static_cast<wxWindow*>(spinCtrl);
}

void pfSpinSlider::Init(wxWindow* target, const wxString& labelText) {
    eventTarget = target;
    sizer = new wxBoxSizer(wxHORIZONTAL);
    label = new wxStaticText(this, wxID_ANY, labelText, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    if (labelWidth != 0) {
        label->SetMinSize(wxSize(static_cast<int>(labelWidth * 1.2), -1));
    }
    slider = new wxSlider(this, wxID_ANY, static_cast<int>(sliderInitial), static_cast<int>(sliderMin),
                          static_cast<int>(sliderMax), wxDefaultPosition, wxDefaultSize,
                          sliderMax < 21 ? wxSL_AUTOTICKS : 0, wxDefaultValidator, "slider");
    slider->SetMinSize(wxSize(0, 25));
    slider->Bind(wxEVT_SLIDER, &pfSpinSlider::OnSliderUpdate, this);
    for (wxWindow* child : {static_cast<wxWindow*>(slider), static_cast<wxWindow*>(label), SpinInUse()}) {
        child->Bind(wxEVT_ENTER_WINDOW, &pfSpinSlider::OnChildWindowEnter, this);
        child->Bind(wxEVT_LEAVE_WINDOW, &pfSpinSlider::OnChildLeaveEnter, this);
    }
    SpinInUse()->Bind(wxEVT_TEXT, &pfSpinSlider::OnSps64extUpdate, this);
    sizer->Add(SpinInUse(), 0, wxALL, 0);
    // A hidden spin control still holds the number that UpdateFromSpin reads.
    if (hideSpin) {
        SpinInUse()->Show(false);
    }
    sizer->Add(label, 0, wxLEFT | wxTOP, 4);
    sizer->Add(slider, 1, wxEXPAND | wxRIGHT, 0);
    SetSizer(sizer);
    Layout();
    // Fills the label and posts a first event while the object is still being constructed;
    // wxPostEvent only queues it, so the target handles it later.
    UpdateFromSpin();
}

// With exponent 3, bounds 0 to 100 and position 1000 of 2000, the fraction 0.5 becomes 0.125 and
// the result 12.5, so half the travel covers the lowest eighth of the range. An empty slider range
// gives minD.
double pfSpinSlider::ValueDoubleFromSlider(long long position) const {
    const double exponent = useCurve ? curveExponent : 1.0;
    const double range = static_cast<double>(sliderMax - sliderMin);
    const double fraction = range != 0 ? static_cast<double>(position - sliderMin) / range : 0.0;
    return minD + (maxD - minD) * curve(fraction, exponent);
}

// Undoes ValueDoubleFromSlider with the reciprocal exponent: 12.5 of 0 to 100 is 0.125, its cube
// root 0.5, hence position 1000. Values outside the bounds land on an end, and equal bounds give
// sliderMin.
long long pfSpinSlider::SliderValueFromDouble(double v) const {
    const double exponent = useCurve ? curveExponent : 1.0;
    const double fraction = maxD != minD ? (v - minD) / (maxD - minD) : 0.0;
    const double position = static_cast<double>(sliderMin) +
                            static_cast<double>(sliderMax - sliderMin) * curve(fraction, 1.0 / exponent);
    return static_cast<long long>(std::llround(position));
}

// The clamp comes last because rounding can step over a bound: with digits 0 and maxD 99.6, the
// value 99.6 rounds to 100 and is brought back to 99.6.
double pfSpinSlider::GetValueDRounded() const {
    const double step = std::pow(10.0, -static_cast<double>(digits));
    const double rounded = std::round(valueD / step) * step;
    return std::min(std::max(rounded, minD), maxD);
}

void pfSpinSlider::MoveSlider(long long position) {
    slider->SetValue(static_cast<int>(std::min(std::max(position, sliderMin), sliderMax)));
}

void pfSpinSlider::ShowInSpin(double v) {
    showingInSpin = true;
    if (isDouble) {
        spinCtrlDouble->SetValue(v);
    } else {
        spinCtrl->SetValue(static_cast<int>(v));
    }
    showingInSpin = false;
}

// Announces the change just as user input does, so a target that calls this from its event handler
// receives another event each time.
void pfSpinSlider::SetValue(long long v) {
    value = v;
    MoveSlider(v);
    if (spinCtrl != nullptr) {
        ShowInSpin(static_cast<double>(v));
    }
    ValueUpdated(true);
}

// Does not go through ValueUpdated, so the label text stays and no event is posted from here.
void pfSpinSlider::SetValue(double v) {
    if (!isDouble) {
        return;
    }
    valueD = v;
    MoveSlider(SliderValueFromDouble(v));
    ShowInSpin(v);
    UpdateDigits();
}

// Smaller numbers get more decimals, and extraDigits adds to them below 100. With extraDigits 1,
// 0.05 gets 4, 0.5 gets 3, 5 gets 2, 50 gets 1 and 150 gets 0.
void pfSpinSlider::UpdateDigits() {
    long long d = 0;
    if (valueD < 0.1) {
        d = 3;
    } else if (valueD < 1) {
        d = 2;
    } else if (valueD < 10) {
        d = 1;
    }
    if (valueD < 100) {
        d += extraDigits;
    }
    digits = d;
    spinCtrlDouble->SetDigits(static_cast<unsigned>(d));
}

void pfSpinSlider::UpdateFromSpin() {
    if (isDouble) {
        valueD = spinCtrlDouble->GetValue();
        MoveSlider(SliderValueFromDouble(valueD));
    } else {
        value = spinCtrl->GetValue();
        MoveSlider(value);
    }
    ValueUpdated(true);
}

// The callback gets the rounded number, the event the unrounded valueD. Typing passes updateDigits
// as false, so the number of decimals holds still while text is being edited.
void pfSpinSlider::ValueUpdated(bool updateDigits) {
    wxString text;
    if (isDouble && doubleCallback != nullptr) {
        doubleCallback(GetValueDRounded(), text);
        label->SetLabel(text);
    } else if (!isDouble && intCallback != nullptr) {
        intCallback(static_cast<int>(value), text);
        label->SetLabel(text);
    }
    if (eventTarget != nullptr) {
        if (isDouble) {
            wxSpinDoubleEvent changed(wxEVT_SPINCTRLDOUBLE, 0, valueD);
            wxPostEvent(eventTarget, changed);
        } else {
            wxCommandEvent changed(wxEVT_SLIDER, 0);
            changed.SetInt(static_cast<int>(value));
            wxPostEvent(eventTarget, changed);
        }
    }
    if (isDouble && updateDigits) {
        UpdateDigits();
    }
}

void pfSpinSlider::OnSliderUpdate(wxCommandEvent&) {
    const long long position = slider->GetValue();
    // A double control keeps the raw step, 0 to 2000, in value and the converted number in valueD.
    value = position;
    if (isDouble) {
        valueD = ValueDoubleFromSlider(position);
    }
    ShowInSpin(isDouble ? valueD : static_cast<double>(position));
    ValueUpdated(true);
}

void pfSpinSlider::OnSpinUpdate(wxSpinEvent&) {
    UpdateFromSpin();
}

void pfSpinSlider::OnSpinUpdateD(wxSpinDoubleEvent&) {
    UpdateFromSpin();
}

wxString pfSpinSlider::TypedText(const wxCommandEvent& event) const {
    // A text event of the spin control carries no text of its own on GTK: the control holds it.
    if (event.GetEventObject() == spinCtrl && spinCtrl != nullptr) {
        return spinCtrl->GetTextValue();
    }
    if (event.GetEventObject() == spinCtrlDouble && spinCtrlDouble != nullptr) {
        return spinCtrlDouble->GetTextValue();
    }
    return event.GetString();
}

void pfSpinSlider::OnSps64extUpdate(wxCommandEvent& event) {
    if (showingInSpin) {
        return;
    }
    const std::string text = TypedText(event).utf8_string();
    char* end = nullptr;
    // strtod and strtoll set errno on overflow but do not clear it, so an old error must be wiped
    // first.
    errno = 0;
    if (isDouble) {
        const double read = std::strtod(text.c_str(), &end);
        // Text with no leading number, such as an empty field, counts as -1 here and as 1 for
        // whole numbers. A readable number is kept as typed, even past the bounds, while
        // MoveSlider clamps the slider's position.
        valueD = end == text.c_str() || errno == ERANGE || !std::isfinite(read) ? -1.0 : read;
        MoveSlider(SliderValueFromDouble(valueD));
    } else {
        const long long read = std::strtoll(text.c_str(), &end, 10);
        value = end == text.c_str() || errno == ERANGE ? 1 : read;
        MoveSlider(value);
    }
    ValueUpdated(false);
}

// Repeats a child's mouse event on the panel, so that hovering over a child is seen there too. The
// copy keeps its event type, which lets leaving share this handler, and Skip lets the child handle
// the event as well.
void pfSpinSlider::OnChildWindowEnter(wxMouseEvent& event) {
    wxMouseEvent copy(event);
    copy.SetEventObject(this);
    wxPostEvent(this, copy);
    event.Skip();
}

void pfSpinSlider::OnChildLeaveEnter(wxMouseEvent& event) {
    OnChildWindowEnter(event);
}

void pfSpinSlider::OnMousemove(wxMouseEvent& event) {
    OnChildWindowEnter(event);
}

void pfSpinSlider::OnSps64extUpdateEnter(wxKeyEvent& event) {
    // Return, code 13, runs the full update, including the decimals that typing left alone.
    if (isDouble && event.GetKeyCode() == 13) {
        ValueUpdated(true);
    }
}
