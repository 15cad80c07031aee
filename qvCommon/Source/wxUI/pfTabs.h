#pragma once

#include "Adobe/oltHost.h"
#include "wxUI/TabsDesc.h"

#include <wx/panel.h>

// The kit's older tab strip: rectangular tabs in the host's colours over a line that opens under the
// selected tab. A press on another tab selects it and posts wxEVT_RADIOBUTTON (id 0, int = index in
// the tab list) to the event target.
class pfTabs : public wxPanel {
public:
    pfTabs(wxWindow* parent, wxWindow* eventTarget, oltHost* host, unsigned long selected);

    // The entries are the caller's and must outlive the strip.
    void SetTabsDesc(TabsDesc* descs, unsigned long count);
    void renderOrCompute(bool render, wxDC& dc, wxSize* size);
    // Lays out (and sets the minimum size when asked) then asks for a repaint: GTK draws only in
    // the paint handler.
    void paintNow(bool updateMinSize);
    void render(wxDC& dc, bool updateMinSize);
    void updateMouseInfo();

    int GetSelectedIndex() const { return selectedIndex; }
    int GetHoveredIndex() const { return hoveredIndex; }
    int GetPressedIndex() const { return pressedIndex; }

private:
    void mouseMoved(wxMouseEvent& event);
    void mouseDown(wxMouseEvent& event);
    void mouseReleased(wxMouseEvent& event);
    void mouseLeftWindow(wxMouseEvent& event);
    void paintEvent(wxPaintEvent& event);
    wxColour hostColour(int index) const;
    void drawTab(wxDC& dc, int index, const wxRect& rect, int textX, int textY);

    oltHost* host;
    wxWindow* eventTarget;
    unsigned long tabCount = 0;
    TabsDesc* tabsDesc = nullptr;
    int margin = 8;
    float inset = 0;
    float insetRatio = 0.75f;
    int selectedIndex;
    int hoveredIndex = -1;
    bool isMouseDown = false;
    long mouseX = 0;
    long mouseY = 0;
    bool isMouseInside = false;
    int pressedIndex = -1;
    // Where the selected tab's bottom edge opens, found by the last render pass.
    int selectedLeft = -1;
    int selectedRight = -1;

    wxDECLARE_EVENT_TABLE();
};

// A host colour entry as an opaque wxColour.
wxColour oltColorToWxColor(const oltColor& color);
