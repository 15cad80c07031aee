#pragma once

#include <wx/panel.h>
#include <wx/validate.h>

#include <atomic>

// The kit's check box: a rounded square, filled and ticked when checked; it draws no label. Every
// left-button release toggles it and posts wxEVT_CHECKBOX with the new value.
class qvWXCheckbox : public wxPanel {
public:
    // id, label and validator are not used: the owner shows the text beside the box.
    qvWXCheckbox(wxWindow* parent, int id, const wxString& label, const wxPoint& pos, const wxSize& size,
                 long style, const wxValidator& validator, const wxString& name);

    bool GetValue() const { return isChecked; }
    void SetValue(bool value);

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouseLost(wxMouseCaptureLostEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void OnMouseUp(wxMouseEvent& event);
    void OnMouseDown(wxMouseEvent& event);
    void OnMouseEnter(wxMouseEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnResize(wxSizeEvent& event);

    std::atomic<bool> isPressed{false};
    std::atomic<bool> isHovered{false};
    std::atomic<bool> isChecked{false};
};
