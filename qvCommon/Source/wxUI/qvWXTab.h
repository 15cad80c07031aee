#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class qvWXTabs;
class wxGraphicsContext;

// One tab of a qvWXTabs bar: caption, place, size, state and colours.
class qvWXTab {
public:
    // Colour slots, each for the states normal, hover, pressed, selected.
    enum State { NORMAL = 0, HOVER = 1, PRESSED = 2, SELECTED = 3 };

    qvWXTab(qvWXTabs* parent, const wxString& label, const wxPoint& position);

    wxPoint GetPosition() const { return position; }
    void UpdateFromContent(wxGraphicsContext* gc);
    // Strictly inside the tab's rectangle (widths and heights truncated).
    bool IsMouseOver(const wxPoint& p) const;
    void OnPaint(wxGraphicsContext* gc, double borderWidth) const;

    qvWXTabs* parent;
    bool hovered = false;
    bool selected = false;
    bool pressed = false;
    double width = 0;
    double height = 0;
    wxString label;
    wxPoint position;
    double textWidth = 0;
    double textHeight = 0;
    wxColour borderColors[4];
    wxColour fillColors[4];
    wxColour textColors[4];

private:
    State PaintState() const;
};
