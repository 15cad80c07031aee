#pragma once

#include "wxUI/qvTextCtrl.h"

#include <wx/font.h>

// A number field between a minimum and a maximum, whole or with a set count of decimals: typing is
// filtered down to a number; Enter or leaving the field writes the clamped canonical text and posts
// wxEVT_SCROLL_CHANGED.
class qvWXNumberCtrl : public qvTextCtrl {
public:
    qvWXNumberCtrl(wxWindow* parent, int id, double minValue, double maxValue, double defaultValue,
                   bool isInteger, int decimals, const wxPoint& pos, const wxSize& size, long style,
                   const wxString& name);
    ~qvWXNumberCtrl() override = default;

    virtual void SetValue(double value);
    virtual void ChangeValue(double value);
    using qvTextCtrl::ChangeValue;
    using qvTextCtrl::SetValue;
    double GetVal() const;
    double FromTextToDouble(const wxString& text) const;
    wxString FromDoubleToText(double value) const;
    void OnTextChanged(wxCommandEvent& event);
    void OnFocusLost(wxFocusEvent& event);

    bool isInteger;
    int decimals;
    double minValue;
    double maxValue;
    double defaultValue;
    wxFont font;

private:
    void Commit();
};
