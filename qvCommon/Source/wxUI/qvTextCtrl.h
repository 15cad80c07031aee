#pragma once

#include <wx/textctrl.h>

// The kit's single-line text field in the kit's colours; when it is not editable it refuses the
// focus and hands it to its parent.
class qvTextCtrl : public wxTextCtrl {
public:
    qvTextCtrl(wxWindow* parent, int id, const wxString& value, const wxPoint& pos, const wxSize& size,
               long style, const wxString& name);
    ~qvTextCtrl() override = default;

    bool AcceptsFocus() const override { return IsEditable(); }
    bool AcceptsFocusFromKeyboard() const override { return IsEditable(); }
    void Enable();
    void Disable(bool greyText);
    void SetForeGroundColorInternal(const wxColour& colour);
    void SetBackGroundColorInternal(const wxColour& colour);
    void KillFocus(wxFocusEvent& event);

    // Each of red, green and blue 10 lower, wrapping below 0 as 8-bit numbers do; alpha 255.
    static wxColour Darkened(const wxColour& colour);
};
