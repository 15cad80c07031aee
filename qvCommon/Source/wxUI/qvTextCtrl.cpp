/*
 * Shows a text field that can be switched between editable and read-only and takes its colours,
 * slightly darkened, from the colour table. A read-only field does not keep the focus: KillFocus
 * hands it on to the parent.
 */
#include "wxUI/qvTextCtrl.h"

#include "wxUI/QvWXColor.h"

#include <cstdint>

qvTextCtrl::qvTextCtrl(wxWindow* parent, int id, const wxString& value, const wxPoint& pos,
                       const wxSize& size, long style, const wxString& name)
    : wxTextCtrl(parent, id, value, pos, size, style, wxDefaultValidator, name) {
    Bind(wxEVT_SET_FOCUS, &qvTextCtrl::KillFocus, this);
    SetForeGroundColorInternal(QvWXColor::FromTable(QV_UI_TEXT, QV_UI_NORMAL));
    SetBackGroundColorInternal(QvWXColor::FromTable(QV_UI_BACKGROUND, QV_UI_NORMAL));
}

// Takes 10 off each channel, so 60 becomes 50, and makes the result opaque whatever alpha came in.
wxColour qvTextCtrl::Darkened(const wxColour& colour) {
    return wxColour(static_cast<uint8_t>(colour.Red() - 10), static_cast<uint8_t>(colour.Green() - 10),
                    static_cast<uint8_t>(colour.Blue() - 10), 255);
}

void qvTextCtrl::SetForeGroundColorInternal(const wxColour& colour) {
    SetForegroundColour(Darkened(colour));
}

void qvTextCtrl::SetBackGroundColorInternal(const wxColour& colour) {
    SetBackgroundColour(Darkened(colour));
}

// Bound to the event of gaining focus. An editable field skips it so that wxWidgets completes its
// own focus handling.
void qvTextCtrl::KillFocus(wxFocusEvent& event) {
    if (IsEditable()) {
        event.Skip();
        return;
    }
    GetParent()->SetFocus();
}

void qvTextCtrl::Enable() {
    SetEditable(true);
    SetForeGroundColorInternal(QvWXColor::FromTable(QV_UI_TEXT, QV_UI_NORMAL));
    SetBackGroundColorInternal(QvWXColor::FromTable(QV_UI_BACKGROUND, QV_UI_NORMAL));
}

void qvTextCtrl::Disable(bool greyText) {
    // Only editing is switched off; the window stays enabled for wxWidgets, so it can still be
    // given the focus that KillFocus turns away.
    SetEditable(false);
    SetForeGroundColorInternal(QvWXColor::FromTable(QV_UI_TEXT, greyText ? QV_UI_DISABLED : QV_UI_NORMAL));
    SetBackGroundColorInternal(QvWXColor::FromTable(QV_UI_BACKGROUND, QV_UI_NORMAL));
}
