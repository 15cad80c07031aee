/*
 * Paints a check box by hand and toggles it on mouse release. The mouse handlers update the
 * pressed, hovered and checked flags and ask for a repaint, and OnPaint derives the colours from
 * those flags and the enabled state. A release flips the value first and then queues the event, so
 * the owner's handler finds GetValue() already changed.
 */
#include "wxUI/qvWXCheckbox.h"

#include "wxUI/QvWXColor.h"
#include "wxUI/qvWXDrawUtils.h"

#include <wx/dcbuffer.h>
#include <wx/graphics.h>

#include <algorithm>
#include <cmath>
#include <memory>

qvWXCheckbox::qvWXCheckbox(wxWindow* parent, int, const wxString&, const wxPoint& pos, const wxSize& size,
                           long style, const wxValidator&, const wxString& name)
    : wxPanel(parent, wxID_ANY, pos, size, style, name) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const int side = static_cast<int>(std::ceil(15 * QV_GetDPIScaleFactor(this)));
    SetMinSize(wxSize(side, side));
    Bind(wxEVT_PAINT, &qvWXCheckbox::OnPaint, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &qvWXCheckbox::OnMouseLost, this);
    Bind(wxEVT_LEAVE_WINDOW, &qvWXCheckbox::OnMouseLeave, this);
    Bind(wxEVT_LEFT_UP, &qvWXCheckbox::OnMouseUp, this);
    Bind(wxEVT_LEFT_DOWN, &qvWXCheckbox::OnMouseDown, this);
    Bind(wxEVT_ENTER_WINDOW, &qvWXCheckbox::OnMouseEnter, this);
    // The second press of a quick pair arrives as a double click, and it must capture the mouse
    // like the first.
    Bind(wxEVT_LEFT_DCLICK, &qvWXCheckbox::OnMouseDown, this);
    Bind(wxEVT_ERASE_BACKGROUND, &qvWXCheckbox::OnEraseBackground, this);
    Bind(wxEVT_SIZE, &qvWXCheckbox::OnResize, this);
}

void qvWXCheckbox::SetValue(bool value) {
    // Setting the value from code posts no wxEVT_CHECKBOX; only a release does.
    isChecked = value;
    Refresh();
}

void qvWXCheckbox::OnPaint(wxPaintEvent&) {
    const double s = QV_GetDPIScaleFactor(this);
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(QvWXColor::FromTable(QV_UI_BACKGROUND, QV_UI_NORMAL)));
    dc.SetPen(*wxMEDIUM_GREY_PEN);
    dc.SetBrush(*wxMEDIUM_GREY_BRUSH);
    dc.Clear();

    // Read once, so the fill and the tick agree within one paint even if the flag changes
    // meanwhile.
    const bool checked = isChecked;
    QV_UI_COMPONENT_STATE state = QV_UI_NORMAL;
    if (!IsEnabled()) {
        state = QV_UI_DISABLED;
    } else if (isPressed) {
        state = QV_UI_PRESSED;
    } else if (isHovered) {
        state = QV_UI_HOVER;
    }
    const QvWXColor outer = QvWXColor::FromTable(QV_UI_OUTLINE, state);
    QvWXColor inner = QvWXColor::FromTable(QV_UI_FILL, state);
    // Must be taken before inner is overwritten: a checked box is filled with the outline colour,
    // and the tick needs the former fill colour to stand out.
    const QvWXColor tick = inner;
    if (checked) {
        inner = outer;
    }

    const std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (!gc) {
        return;
    }
    const wxSize client = GetClientSize();
    const double W = client.x;
    const double H = client.y;
    const double side = std::min(W, H);
    gc->SetBrush(wxBrush(outer));
    gc->DrawRoundedRectangle(0, 0, side, side, 3 * s);
    gc->SetBrush(wxBrush(inner));
    // With a side of 15 and a scale of 1.0 the inner square is 11 wide and starts at 2, which
    // leaves a rim of 2.
    gc->DrawRoundedRectangle(2 * s, 2 * s, side - 4 * s, side - 4 * s, 3 * s);
    if (checked) {
        gc->SetPen(wxPen(tick, 2, wxPENSTYLE_SOLID));
        gc->SetBrush(wxBrush(tick));
        // In a box of 15 by 15 the tick runs from (3.75, 7.5) down to (6.33, 10.5) and up to
        // (11.25, 4.5).
        const wxPoint2DDouble points[] = {{0.25 * W, 0.5 * H}, {0.422 * W, 0.7 * H}, {0.75 * W, 0.3 * H}};
        gc->StrokeLines(3, points);
    }
}

void qvWXCheckbox::OnMouseDown(wxMouseEvent&) {
    isPressed = true;
    CaptureMouse();
    Refresh();
}

void qvWXCheckbox::OnMouseUp(wxMouseEvent&) {
    isPressed = false;
    const bool value = !isChecked;
    isChecked = value;
    if (HasCapture()) {
        ReleaseMouse();
    }
    Refresh();
    // GetId() is the id wxWidgets picked, as the constructor passes wxID_ANY on, so a handler
    // tells boxes apart by the event object.
    wxCommandEvent toggled(wxEVT_CHECKBOX, GetId());
    toggled.SetInt(value ? 1 : 0);
    toggled.SetEventObject(this);
    wxPostEvent(GetEventHandler(), toggled);
}

void qvWXCheckbox::OnMouseEnter(wxMouseEvent&) {
    if (IsEnabled()) {
        isHovered = true;
        Refresh();
    }
}

void qvWXCheckbox::OnMouseLeave(wxMouseEvent&) {
    if (IsEnabled()) {
        isHovered = false;
        Refresh();
    }
}

// Losing the capture ends the press without toggling or posting.
void qvWXCheckbox::OnMouseLost(wxMouseCaptureLostEvent&) {
    isHovered = false;
    isPressed = false;
    Refresh();
}

void qvWXCheckbox::OnEraseBackground(wxEraseEvent&) {}

void qvWXCheckbox::OnResize(wxSizeEvent&) {
    Refresh();
}
