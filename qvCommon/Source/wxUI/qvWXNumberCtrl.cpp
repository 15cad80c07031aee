/*
 * Turns a text field into a number field by converting in both directions. FromTextToDouble
 * filters whatever was typed down to a number, and FromDoubleToText clamps, rounds and formats it.
 * Commit chains the two when Enter is pressed or the focus leaves, so until then the field may
 * show text that is out of range or not a number.
 */
#include "wxUI/qvWXNumberCtrl.h"

#include "String/qvUtf8String.h"
#include "wxUI/qvWXDrawUtils.h"
#include "wxUI/qvWXUtils.h"

#include <wx/graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <locale>
#include <memory>
#include <sstream>

namespace {

// A whole value in full digits, never in exponent form.
std::string wholeText(double value) {
    // The largest finite double has 309 digits, so with a sign and the terminator it still fits.
    char text[512];
    std::snprintf(text, sizeof(text), "%.0f", value);
    return text;
}

} // namespace

qvWXNumberCtrl::qvWXNumberCtrl(wxWindow* parent, int id, double min, double max, double initial, bool integer,
                               int decimalCount, const wxPoint& pos, const wxSize& size, long style,
                               const wxString& name)
    : qvTextCtrl(parent, id, "0", pos, size, style | wxTE_PROCESS_ENTER | wxBORDER_NONE, name),
      isInteger(integer), decimals(decimalCount), minValue(min), maxValue(max), defaultValue(initial) {
    font = DeepCloneFont(GetFont());
    // The minimum width is measured on a sample built from the maximum: 100 with two decimals
    // gives "100.88". An infinite maximum has no digits to print and counts as "0".
    std::string sample = std::isfinite(maxValue) ? wholeText(std::floor(maxValue)) : "0";
    if (!isInteger) {
        sample += "." + std::string(static_cast<size_t>(std::max(decimals, 0)), '8');
    }
    const double s = QV_GetDPIScaleFactor(this);
    // Stands when no measuring context can be made.
    double width = 80.0;
    const std::unique_ptr<wxGraphicsContext> gc = qvCreateMeasuringContext();
    if (gc) {
        double h = 0;
        gc->SetFont(font, *wxBLACK);
        gc->GetTextExtent(sample, &width, &h);
    }
    SetMinSize(wxSize(static_cast<int>(std::ceil(3 * s + width + s)), GetSize().y));
    // ChangeValue sends no wxEVT_TEXT, so construction stays silent.
    ChangeValue(defaultValue);
    Bind(wxEVT_TEXT_ENTER, &qvWXNumberCtrl::OnTextChanged, this);
    Bind(wxEVT_KILL_FOCUS, &qvWXNumberCtrl::OnFocusLost, this);
}

double qvWXNumberCtrl::FromTextToDouble(const wxString& text) const {
    const qvUtf8String utf8 = wxStringToQvUtf8String(text);
    std::string filtered;
    bool pointAllowed = true;
    for (size_t i = 0; i < utf8.Length(); ++i) {
        const qvUtf8Char ch = utf8.CharAt(i);
        if (ch == '.') {
            // A point counts only once and only after a digit, so "12a.5.7" is read as 12.57 in a
            // field with decimals.
            if (!isInteger && pointAllowed && !filtered.empty() && filtered != "-") {
                filtered += '.';
                pointAllowed = false;
            }
        } else if (ch.IsDigit()) {
            filtered += ch.Str();
        } else if (ch == '-' && filtered.empty() && minValue < 0) {
            filtered += '-';
        }
    }
    if (filtered.empty()) {
        return defaultValue;
    }
    // A lone "-" or digits beyond a double read as the default: the field always holds a number.
    std::istringstream stream(filtered);
    // The classic locale makes the point the decimal sign whatever the user's locale is.
    stream.imbue(std::locale::classic());
    double value = 0;
    stream >> value;
    if (stream.fail() || !std::isfinite(value)) {
        return defaultValue;
    }
    return value;
}

wxString qvWXNumberCtrl::FromDoubleToText(double value) const {
    // With minValue as the first argument, a NaN value compares false and comes out as minValue.
    double v = std::max(minValue, value);
    v = std::min(maxValue, v);
    if (!std::isfinite(v)) {
        v = std::isfinite(defaultValue) ? defaultValue : 0;
    }
    if (isInteger) {
        // Halves round upwards: 2.5 becomes 3 and -2.5 becomes -2.
        v = std::floor(v + 0.5);
    }
    if (v == std::floor(v)) {
        // Negative zero equals 0 and is replaced here, so "-0" is never written.
        return wholeText(v == 0 ? 0.0 : v);
    }
    char text[512];
    std::snprintf(text, sizeof(text), "%.*f", std::max(decimals, 0), v);
    std::string written = text;
    const size_t point = written.find('.');
    // Zeros are trimmed only behind a point: "0.50" becomes "0.5", but 9.6 with no decimals is
    // written "10" and keeps its zero.
    if (point != std::string::npos) {
        while (written.size() > point + 1 && written.back() == '0') {
            written.pop_back();
        }
    }
    return written;
}

double qvWXNumberCtrl::GetVal() const {
    // The result is not clamped: with a maximum of 100, a typed 250 reads as 250 until Commit
    // runs.
    return FromTextToDouble(GetValue());
}

void qvWXNumberCtrl::SetValue(double value) {
    const wxString text = FromDoubleToText(value);
    // Skipping equal text avoids a wxEVT_TEXT for a value that did not change.
    if (text != GetValue()) {
        wxTextEntryBase::SetValue(text);
    }
}

void qvWXNumberCtrl::ChangeValue(double value) {
    wxTextEntryBase::ChangeValue(FromDoubleToText(value));
}

void qvWXNumberCtrl::Commit() {
    const wxString text = FromDoubleToText(FromTextToDouble(GetValue()));
    if (text != GetValue()) {
        wxTextEntryBase::ChangeValue(text);
    }
    // Posted even when the text stayed the same, so listeners must compare values themselves if
    // they care only about changes.
    wxCommandEvent committed(wxEVT_SCROLL_CHANGED, GetId());
    committed.SetEventObject(this);
    wxPostEvent(GetEventHandler(), committed);
}

void qvWXNumberCtrl::OnTextChanged(wxCommandEvent& event) {
    Commit();
    event.Skip();
}

void qvWXNumberCtrl::OnFocusLost(wxFocusEvent& event) {
    Commit();
    // wxWidgets needs focus events skipped so that the native control can finish its own handling.
    event.Skip();
}
