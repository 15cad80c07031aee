/*
 * Colours the popup's windows from a table of numbered colours kept in the host. UpdateStyling
 * chooses between the colour manager and a fixed light scheme, records the choice in
 * colorManagerStyleActive and fills the table entries; the other methods read both, so it has to
 * run before them. Buttons passed to StylizeButton change colour through the mouse handlers bound
 * there.
 */
#include "Adobe/oltHost.h"
#include "wxUI/QvWXColor.h"
#include "wxUI/pfSpinSlider.h"
#include "wxUI/qvPopup.h"
#include "wxUI/qvWXDrawUtils.h"

#include <wx/button.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

oltColor toHost(const QvColor& color) {
    return oltColor{color.r, color.g, color.b};
}

oltColor toHost(const wxColour& color) {
    return oltColor{color.Red(), color.Green(), color.Blue()};
}

oltColor tableColor(QV_UI_COMPONENT_TYPE type, QV_UI_COMPONENT_STATE state) {
    return toHost(QvUIColorManager::GetColor(type, state));
}

} // namespace

// Entry 0 is the background, 1 the text, 8 the fill, 2 the hovered fill and 14 the hovered text.
// The table belongs to the host, so the changes reach its other users too. A null window is
// accepted only without the colour manager.
void qvPopup::UpdateStyling(wxWindow* window) {
    colorManagerStyleActive = colorManagerStyle;
    oltColor* colors = host->colors;
    if (colorManagerStyleActive) {
        window->SetBackgroundColour(QvWXColor::FromTable(QV_UI_BACKGROUND, QV_UI_NORMAL));
        colors[0] = tableColor(QV_UI_BACKGROUND, QV_UI_NORMAL);
        colors[1] = tableColor(QV_UI_TEXT, QV_UI_NORMAL);
        colors[14] = tableColor(QV_UI_TEXT, QV_UI_HOVER);
        colors[8] = tableColor(QV_UI_FILL, QV_UI_NORMAL);
        colors[2] = tableColor(QV_UI_FILL, QV_UI_HOVER);
        return;
    }
    if (window == nullptr) {
        colors[14] = colors[8];
        return;
    }
    colors[1] = {48, 48, 48};
    colors[0] = {236, 236, 236};
    // The three shades below are worked out from entry 0, which must therefore be written first.
    const wxColour background = GetColor(0);
    colors[8] = toHost(NewColorMultiply(&background, 6, 7));
    colors[2] = toHost(NewColorMultiply(&background, 5, 7));
    colors[14] = toHost(NewColorMultiply(&background, 1, 1));
}

void qvPopup::SetBGFG(wxWindow* window) {
    if (window == nullptr) {
        return;
    }
    // Without the colour manager the window keeps its own background, and only the text colour is
    // set.
    if (colorManagerStyleActive) {
        window->SetBackgroundColour(GetColor(0));
    }
    window->SetForegroundColour(GetColor(1));
}

void qvPopup::SetBGFG(pfSpinSlider* spinSlider) {
    if (spinSlider == nullptr) {
        return;
    }
    // A part that is null is skipped by the overload for windows.
    SetBGFG(spinSlider->slider);
    SetBGFG(spinSlider->label);
    SetBGFG(spinSlider->spinCtrl);
    SetBGFG(spinSlider->spinCtrlDouble);
}

void qvPopup::SetBGFG_(wxWindow* window) {
    SetBGFG(window);
}

void qvPopup::SetDarkBGFG(wxWindow* window) {
    SetBGFG(window);
}

// The window must not be null; the callers in this class test that first. Id 2 is the popup's OK
// button.
bool qvPopup::ButtonIsSpecial(wxWindow* window) const {
    return window->GetId() == 2 || window->GetId() == 1004;
}

void qvPopup::SetButtonColors(wxWindow* button, int background, int foreground) {
    button->SetBackgroundColour(GetColor(background));
    button->SetForegroundColour(GetColor(foreground));
}

void qvPopup::ButtonSetBGFG(wxWindow* button) {
    if (button == nullptr) {
        return;
    }
    // In the fixed scheme only the text colour is set, and ButtonHover and ButtonPressed do
    // nothing.
    if (!colorManagerStyleActive) {
        button->SetForegroundColour(GetColor(4));
        return;
    }
    if (ButtonIsSpecial(button)) {
        SetButtonColors(button, 4, 11);
    } else {
        SetButtonColors(button, 8, 3);
    }
}

void qvPopup::ButtonHover(wxWindow* button) {
    if (button == nullptr || !colorManagerStyleActive) {
        return;
    }
    if (ButtonIsSpecial(button)) {
        SetButtonColors(button, 9, 11);
    } else {
        SetButtonColors(button, 2, 4);
    }
}

void qvPopup::ButtonPressed(wxWindow* button) {
    if (button == nullptr || !colorManagerStyleActive) {
        return;
    }
    if (ButtonIsSpecial(button)) {
        SetButtonColors(button, 2, 4);
    } else {
        SetButtonColors(button, 4, 8);
    }
}

void qvPopup::ButtonLeave(wxWindow* button) {
    ButtonSetBGFG(button);
}

void qvPopup::StylizeButton(wxButton* button) {
    if (button == nullptr) {
        return;
    }
    ButtonSetBGFG(button);
    button->Bind(wxEVT_ENTER_WINDOW, &qvPopup::OnButtonHover, this);
    button->Bind(wxEVT_LEAVE_WINDOW, &qvPopup::OnButtonLeave, this);
    button->Bind(wxEVT_LEFT_DOWN, &qvPopup::OnButtonPressed, this);
}

void qvPopup::OnButtonHover(wxMouseEvent& event) {
    // The button is looked up by its id across the program's windows and the first match wins, so
    // styled buttons need distinct ids. If none is found, the null result is ignored.
    ButtonHover(wxWindow::FindWindowById(event.GetId()));
}

void qvPopup::OnButtonLeave(wxMouseEvent& event) {
    ButtonSetBGFG(wxWindow::FindWindowById(event.GetId()));
}

void qvPopup::OnButtonPressed(wxMouseEvent& event) {
    ButtonPressed(wxWindow::FindWindowById(event.GetId()));
    // Lets the button's own mouse handling go on, which it needs to produce a click.
    event.Skip();
}

void qvPopup::TextSetBGFG(wxTextCtrl* text) {
    if (text == nullptr) {
        return;
    }
    if (colorManagerStyleActive) {
        text->SetBackgroundColour(GetColor(8));
        wxFont font = DeepCloneFont(text->GetFont());
        const wxSize pixels = font.GetPixelSize();
        // Enlarges the font by a tenth, so 10 by 20 pixels become 11 by 22. The current font is
        // the starting point, so a second call on the same control enlarges it again, from 22 to
        // 24.
        font.SetPixelSize(wxSize(wxRound(pixels.x * 1.1), wxRound(pixels.y * 1.1)));
        text->SetFont(font);
    }
    text->SetForegroundColour(GetColor(1));
}

wxColour qvPopup::GetColor(int index) const {
    const oltColor color = host->GetColor(index);
    return wxColour(color.r, color.g, color.b, 255);
}

// Only the table changes; windows already coloured keep their look until they are styled again.
void qvPopup::SetColor(int index, wxColour colour) {
    host->colors[index] = toHost(colour);
}
