/*
 * Draws a row of tabs and tracks the mouse over them. renderOrCompute walks the tabs in two modes:
 * a measuring pass, which finds sizes and updates hoveredIndex and pressedIndex from the stored
 * mouse state, and a drawing pass, which uses those indexes. Mouse handlers change that state,
 * then call paintNow, which measures on a scratch bitmap and asks for a repaint; paintEvent
 * measures again and draws. Both passes must use the same font, or hit areas and drawn tabs would
 * differ.
 */
#include "wxUI/pfTabs.h"

#include "Adobe/oltHost.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include <cmath>

namespace {

int roundHalfAway(float value) {
    return static_cast<int>(std::lround(value));
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(pfTabs, wxPanel)
    EVT_MOTION(pfTabs::mouseMoved)
    EVT_LEFT_DOWN(pfTabs::mouseDown)
    EVT_LEFT_UP(pfTabs::mouseReleased)
    EVT_LEAVE_WINDOW(pfTabs::mouseLeftWindow)
    EVT_PAINT(pfTabs::paintEvent)
wxEND_EVENT_TABLE()
    // clang-format on

    wxColour oltColorToWxColor(const oltColor& color) {
    return wxColour(color.r, color.g, color.b, 255);
}

pfTabs::pfTabs(wxWindow* parent, wxWindow* target, oltHost* hostInfo, unsigned long selected)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel"),
      host(hostInfo), eventTarget(target), selectedIndex(static_cast<int>(selected)) {}

void pfTabs::SetTabsDesc(TabsDesc* descs, unsigned long count) {
    tabsDesc = descs;
    tabCount = count;
}

wxColour pfTabs::hostColour(int index) const {
    return oltColorToWxColor(host->GetColor(index));
}

void pfTabs::drawTab(wxDC& dc, int index, const wxRect& rect, int textX, int textY) {
    int fill = 8;
    int border = 2;
    int text = 1;
    if (index == selectedIndex) {
        // pressedIndex equals selectedIndex only from the press that chose the tab until the
        // release.
        const bool pressedNow = isMouseDown && index == pressedIndex;
        fill = pressedNow ? 4 : 0;
        border = 4;
        text = pressedNow ? 14 : 4;
    } else if (index == hoveredIndex) {
        fill = isMouseDown ? 4 : 2;
        text = isMouseDown ? 8 : 1;
    }
    dc.SetBrush(wxBrush(hostColour(fill)));
    dc.SetPen(wxPen(hostColour(border), 1));
    dc.DrawRectangle(rect);
    dc.SetTextForeground(hostColour(text));
    dc.DrawText(wxString::FromUTF8(tabsDesc[index].label.c_str()), textX, textY);
}

void pfTabs::renderOrCompute(bool render, wxDC& dc, wxSize* size) {
    int x = margin;
    float textX = static_cast<float>(margin);
    int tabHeight = 0;
    int textY = margin;
    if (render) {
        selectedLeft = selectedRight = -1;
    }
    for (unsigned long i = 0; i < tabCount; ++i) {
        const wxSize extent = dc.GetTextExtent(wxString::FromUTF8(tabsDesc[i].label.c_str()));
        // The first entry sets inset and height for the whole row, even when it is hidden. For
        // text 16 high, inset is 12, tabHeight 40 and textY 20.
        if (i == 0) {
            inset = insetRatio * static_cast<float>(extent.y);
            textX += static_cast<float>(roundHalfAway(inset));
            tabHeight = roundHalfAway(2 * inset + static_cast<float>(extent.y));
            textY = margin + roundHalfAway(inset);
        }
        if (!tabsDesc[i].shown) {
            continue;
        }
        const int width = roundHalfAway(2 * inset + static_cast<float>(extent.x));
        const wxRect rect(x, margin, width, tabHeight);
        const int index = static_cast<int>(i);
        if (index == selectedIndex && render) {
            selectedLeft = x;
            selectedRight = x + width;
        }
        if (render) {
            drawTab(dc, index, rect, static_cast<int>(textX), textY);
        } else if (isMouseInside && rect.Contains(static_cast<int>(mouseX), static_cast<int>(mouseY))) {
            if (!isMouseDown) {
                hoveredIndex = index;
            } else {
                if (hoveredIndex == -1) {
                    hoveredIndex = index;
                }
                // The tab already selected is skipped, and the first tab found is kept until the
                // release.
                if (index != selectedIndex && pressedIndex == -1) {
                    pressedIndex = index;
                }
            }
        }
        x += width + margin;
        textX += static_cast<float>(width + margin);
    }
    // The width includes a margin after the last tab: a single tab with text 50 by 16 is 74 wide,
    // giving 90 by 48.
    if (!render) {
        *size = wxSize(static_cast<int>(textX - inset), margin + tabHeight);
        return;
    }
    const int lineY = margin + tabHeight - 1;
    dc.SetPen(wxPen(hostColour(4), 1));
    dc.DrawLine(0, lineY, size->x, lineY);
    // Redraws part of the bottom line in the tab's fill colour. For a tab 74 wide at x 8 this
    // covers x 9 to 80, since DrawLine leaves out its end point, so the side borders at 8 and 81
    // stay. A hidden selected tab leaves selectedLeft at -1 and the line whole.
    if (selectedLeft >= 0) {
        const bool pressedNow = isMouseDown && selectedIndex == pressedIndex;
        dc.SetPen(wxPen(hostColour(pressedNow ? 4 : 0), 1));
        dc.DrawLine(selectedLeft + 1, lineY, selectedRight - 1, lineY);
    }
}

void pfTabs::render(wxDC& dc, bool updateMinSize) {
    wxSize size(0, 0);
    dc.SetFont(GetFont());
    renderOrCompute(false, dc, &size);
    if (updateMinSize) {
        SetMinSize(size);
    }
    // The drawing pass takes the real client size because the bottom line spans its full width.
    size = GetClientSize();
    renderOrCompute(true, dc, &size);
}

void pfTabs::paintNow(bool updateMinSize) {
    // Measuring needs no window surface; the drawing itself happens in the paint handler.
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(GetFont());
    wxSize size(0, 0);
    renderOrCompute(false, dc, &size);
    if (updateMinSize) {
        SetMinSize(size);
    }
    Refresh();
}

void pfTabs::updateMouseInfo() {
    paintNow(false);
}

void pfTabs::paintEvent(wxPaintEvent&) {
    wxPaintDC dc(this);
    render(dc, true);
}

void pfTabs::mouseMoved(wxMouseEvent& event) {
    mouseX = event.GetX();
    mouseY = event.GetY();
    isMouseInside = true;
    paintNow(false);
}

void pfTabs::mouseDown(wxMouseEvent&) {
    isMouseDown = true;
    // This measuring pass sets pressedIndex from the last position mouseMoved stored. A press on
    // the selected tab or outside the tabs leaves it at -1, so nothing is posted.
    paintNow(false);
    if (pressedIndex == -1) {
        return;
    }
    selectedIndex = pressedIndex;
    paintNow(false);
    if (eventTarget != nullptr) {
        wxCommandEvent picked(wxEVT_RADIOBUTTON, 0);
        picked.SetInt(selectedIndex);
        wxPostEvent(eventTarget, picked);
    }
}

void pfTabs::mouseReleased(wxMouseEvent&) {
    isMouseDown = false;
    pressedIndex = -1;
    // Cleared first so that the measuring pass finds the hovered tab afresh.
    hoveredIndex = -1;
    paintNow(false);
}

void pfTabs::mouseLeftWindow(wxMouseEvent& event) {
    // Must come before mouseReleased, whose measuring pass would otherwise mark a tab as hovered
    // again.
    isMouseInside = false;
    mouseReleased(event);
}
