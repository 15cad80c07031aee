/*
 * Declares a panel that fixes its own thickness and can join a sizer.
 */
#pragma once

#include <wx/panel.h>

class wxSizer;

// A one-colour separator line.
class pfLinePanel : public wxPanel {
public:
    pfLinePanel(wxWindow* parent, wxSizer* sizer, int thickness, wxColour colour, bool horizontal,
                bool addToSizer);
};
