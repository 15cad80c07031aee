#pragma once

#include "Utils/qvMutex.h"
#include "wxUI/TabsDesc.h"
#include "wxUI/qvWXTab.h"

#include <wx/font.h>
#include <wx/panel.h>

#include <vector>

// The kit's tab bar: draws a row of tabs and reports a pick as wxEVT_RADIOBUTTON (id 0, int = index
// in the tab list, hidden entries counted), posted to itself.
class qvWXTabs : public wxPanel {
public:
    qvWXTabs(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
             const wxString& name);
    ~qvWXTabs() override = default;

    void SetContent(const std::vector<TabsDesc>& newDescs, int selected);
    // Line, background, then border, fill and text colours each for normal, hover, pressed, selected.
    void SetColors(const wxColour& c1, const wxColour& c2, const wxColour& c3, const wxColour& c4,
                   const wxColour& c5, const wxColour& c6, const wxColour& c7, const wxColour& c8,
                   const wxColour& c9, const wxColour& c10, const wxColour& c11, const wxColour& c12,
                   const wxColour& c13, const wxColour& c14);
    void SetQvColors();

    const wxFont& GetTabFont() const { return font; }
    // For tests and owners: the built tabs, left to right.
    const std::vector<qvWXTab>& GetTabs() const { return tabs; }

private:
    void OnMouseDown(wxMouseEvent& event);
    void OnMouseUp(wxMouseEvent& event);
    void OnMouseMotion(wxMouseEvent& event);
    void OnMouseLost(wxMouseCaptureLostEvent& event);
    void OnMouseEnter(wxMouseEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnResize(wxSizeEvent& event);

    // Index in descs of the k-th shown entry; 0 when there is none.
    int DescIndexOfTab(size_t k) const;

    wxColour lineColor;
    wxColour backgroundColor;
    std::vector<qvWXTab> tabs;
    std::vector<TabsDesc> descs;
    wxFont font;
    qvMutex mutex{"qvWXTabs"};
};
