/*
 * Fixes a panel's thickness in one direction, colours it and, if asked, adds it to a sizer that
 * stretches its length.
 */
#include "wxUI/pfLinePanel.h"

#include <wx/sizer.h>

pfLinePanel::pfLinePanel(wxWindow* parent, wxSizer* sizer, int thickness, wxColour colour, bool horizontal,
                         bool addToSizer)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel") {
    const wxSize size = GetSize();
    if (horizontal) {
        // -1 leaves the length free, so the sizer decides it.
        SetMinSize(wxSize(-1, thickness));
        SetSize(wxSize(size.x, thickness));
    } else {
        SetMinSize(wxSize(thickness, -1));
        SetSize(wxSize(thickness, size.y));
    }
    SetBackgroundColour(colour);
    if (addToSizer) {
        sizer->Add(this, 0, horizontal ? (wxEXPAND | wxLEFT | wxRIGHT) : (wxEXPAND | wxTOP | wxBOTTOM), 0);
    }
}
