/*
 * Builds, paints and tracks a row of tabs. SetContent lays out one tab for each shown entry and
 * colours it; the mouse handlers then change the hovered, pressed and selected flags that OnPaint
 * draws from. A press marks a tab and captures the mouse, and the release turns that mark into the
 * selection and posts the event. The tabs vector holds shown entries only while descs holds them
 * all, so a tab's position must be converted before it is reported. Access to both goes through
 * the mutex.
 */
#include "wxUI/qvWXTabs.h"

#include "wxUI/QvWXColor.h"
#include "wxUI/qvWXDrawUtils.h"

#include <wx/dcbuffer.h>
#include <wx/graphics.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Runs body with the bar's mutex held.
template <class Body>
void locked(qvMutex& mutex, Body body) {
    // A return inside body leaves only the body, so the unlock still runs; OnPaint relies on this
    // when it gets no graphics context.
    mutex.lock("");
    body();
    mutex.unlock();
}

} // namespace

qvWXTabs::qvWXTabs(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                   const wxString& name)
    : wxPanel(parent, id, pos, size, style, name) {
    // wxAutoBufferedPaintDC requires this style, and it also stops the system from clearing the
    // background before OnPaint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_LEFT_DOWN, &qvWXTabs::OnMouseDown, this);
    // wxWidgets sends a double click in place of the second press, so without this binding the
    // second of two quick clicks would be lost.
    Bind(wxEVT_LEFT_DCLICK, &qvWXTabs::OnMouseDown, this);
    Bind(wxEVT_LEFT_UP, &qvWXTabs::OnMouseUp, this);
    Bind(wxEVT_MOTION, &qvWXTabs::OnMouseMotion, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &qvWXTabs::OnMouseLost, this);
    Bind(wxEVT_ENTER_WINDOW, &qvWXTabs::OnMouseEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &qvWXTabs::OnMouseLeave, this);
    Bind(wxEVT_PAINT, &qvWXTabs::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &qvWXTabs::OnEraseBackground, this);
    Bind(wxEVT_SIZE, &qvWXTabs::OnResize, this);
    font = DeepCloneFont(GetFont());
}

// selected counts hidden entries too; if it names a hidden one, or none, no tab is selected. All
// tabs are rebuilt, so hover and press states are dropped.
void qvWXTabs::SetContent(const std::vector<TabsDesc>& newDescs, int selected) {
    locked(mutex, [&] {
        descs = newDescs;
        tabs.clear();
        const double s = QV_GetDPIScaleFactor(this);
        const int m = static_cast<int>(8 * s);
        // The margin rounds down and the gap up: at scale 1.3 they are 10 and 11.
        const int g = static_cast<int>(std::ceil(8 * s));
        int x = m;
        double tallest = 0;
        const std::unique_ptr<wxGraphicsContext> gc = qvCreateMeasuringContext();
        if (gc) {
            for (size_t i = 0; i < descs.size(); ++i) {
                if (!descs[i].shown) {
                    continue;
                }
                qvWXTab tab(this, wxString(descs[i].label.c_str(), wxConvUTF8), wxPoint(x, m));
                tab.UpdateFromContent(gc.get());
                tab.selected = static_cast<int>(i) == selected;
                tabs.push_back(tab);
                // At scale 1, tabs 50.6 and 40 wide start at 8 and 8 + 8 + 50 = 66, and x ends at
                // 114. The last gap thus becomes the space to the right of the row.
                x += g + static_cast<int>(tab.width);
                tallest = std::max(tallest, tab.height);
            }
        }
        // The tallest tab is known only after all are measured, so this second pass gives them one
        // height, rounded up.
        for (qvWXTab& tab : tabs) {
            tab.height = std::ceil(tallest);
        }
        // Only the top margin is added to the height, so at this size the tabs reach the bottom
        // edge, where the line is drawn. An empty list at scale 1 gives 8 by 8.
        SetMinSize(wxSize(x, static_cast<int>(std::ceil(tallest) + m)));
    });
    // The new tabs have not been given the kit's colours yet. This also replaces colours set
    // earlier through SetColors, so custom ones must be set after SetContent. It takes the mutex
    // itself and so runs after the block above.
    SetQvColors();
    Refresh();
}

void qvWXTabs::SetColors(const wxColour& c1, const wxColour& c2, const wxColour& c3, const wxColour& c4,
                         const wxColour& c5, const wxColour& c6, const wxColour& c7, const wxColour& c8,
                         const wxColour& c9, const wxColour& c10, const wxColour& c11, const wxColour& c12,
                         const wxColour& c13, const wxColour& c14) {
    // The state colours are written into the existing tabs and not kept for later ones. Nothing is
    // repainted here; the caller does that.
    locked(mutex, [&] {
        lineColor = c1;
        backgroundColor = c2;
        for (qvWXTab& tab : tabs) {
            const wxColour* borders[] = {&c3, &c4, &c5, &c6};
            const wxColour* fills[] = {&c7, &c8, &c9, &c10};
            const wxColour* texts[] = {&c11, &c12, &c13, &c14};
            for (int state = 0; state < 4; ++state) {
                tab.borderColors[state] = *borders[state];
                tab.fillColors[state] = *fills[state];
                tab.textColors[state] = *texts[state];
            }
        }
    });
}

void qvWXTabs::SetQvColors() {
    auto c = [](QV_UI_COMPONENT_TYPE type, QV_UI_COMPONENT_STATE state) {
        return QvWXColor::FromTable(type, state);
    };
    // The selected tab gets the bar's background as fill and the bottom line's colour as border,
    // so it looks open towards the area below.
    SetColors(c(QV_UI_OUTLINE, QV_UI_NORMAL), c(QV_UI_BACKGROUND, QV_UI_NORMAL),
              c(QV_UI_OUTLINE, QV_UI_DISABLED), c(QV_UI_OUTLINE, QV_UI_HOVER),
              c(QV_UI_OUTLINE, QV_UI_PRESSED), c(QV_UI_OUTLINE, QV_UI_NORMAL), c(QV_UI_FILL, QV_UI_NORMAL),
              c(QV_UI_FILL, QV_UI_HOVER), c(QV_UI_FILL, QV_UI_PRESSED), c(QV_UI_BACKGROUND, QV_UI_NORMAL),
              c(QV_UI_CAPTION, QV_UI_NORMAL), c(QV_UI_CAPTION, QV_UI_HOVER), c(QV_UI_CAPTION, QV_UI_PRESSED),
              c(QV_UI_CAPTION, QV_UI_HOVER));
}

int qvWXTabs::DescIndexOfTab(size_t k) const {
    size_t seen = 0;
    for (size_t i = 0; i < descs.size(); ++i) {
        // seen goes up only for shown entries, because the shown test comes first. With shown
        // flags true, false, true and k = 1, the result is 2.
        if (descs[i].shown && seen++ == k) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

void qvWXTabs::OnPaint(wxPaintEvent&) {
    locked(mutex, [&] {
        const wxSize size = GetSize();
        const double s = QV_GetDPIScaleFactor(this);
        wxAutoBufferedPaintDC dc(this);
        dc.SetBackground(wxBrush(backgroundColor));
        dc.SetPen(*wxMEDIUM_GREY_PEN);
        dc.SetBrush(*wxMEDIUM_GREY_BRUSH);
        dc.Clear();
        const std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        if (!gc) {
            return;
        }
        double selX = 0;
        double selW = 0;
        for (const qvWXTab& tab : tabs) {
            tab.OnPaint(gc.get(), s);
            if (tab.selected) {
                selX = tab.position.x;
                selW = tab.width;
            }
        }
        // Leaves a gap under the selected tab, overlapping its side borders by s so the corners
        // join. With selX 66, selW 40, s 1 and a width of 200, the line covers 0 to 67 and 105 to
        // 200. With no tab selected both values are 0 and the line runs the full width.
        gc->SetBrush(wxBrush(lineColor));
        gc->DrawRectangle(0, size.y - s, selX + s, s);
        gc->DrawRectangle(selX + selW - s, size.y - s, size.x - (selX + selW - s), s);
    });
}

void qvWXTabs::OnMouseDown(wxMouseEvent& event) {
    locked(mutex, [&] {
        for (qvWXTab& tab : tabs) {
            if (tab.IsMouseOver(event.GetPosition())) {
                tab.pressed = true;
                tab.hovered = false;
                break;
            }
        }
        // Taken even when no tab was hit; it makes the release arrive here when the pointer has
        // left the bar.
        CaptureMouse();
        Refresh();
    });
}

// The release position is not looked at: the tab marked by the press is selected even if the
// pointer has moved off it. Without a marked tab nothing is posted.
void qvWXTabs::OnMouseUp(wxMouseEvent&) {
    locked(mutex, [&] {
        int newSelection = -1;
        for (size_t k = 0; k < tabs.size(); ++k) {
            if (tabs[k].pressed) {
                tabs[k].selected = true;
                tabs[k].pressed = false;
                newSelection = static_cast<int>(k);
            }
        }
        if (newSelection >= 0) {
            for (size_t k = 0; k < tabs.size(); ++k) {
                tabs[k].selected = static_cast<int>(k) == newSelection;
            }
            wxCommandEvent picked(wxEVT_RADIOBUTTON, 0);
            picked.SetInt(DescIndexOfTab(static_cast<size_t>(newSelection)));
            // Posting queues a copy for the event loop instead of calling handlers now, so they do
            // not run inside this loop over tabs with the mutex held.
            wxPostEvent(this, picked);
        }
        // wxWidgets asserts on releasing a capture the window does not have, which can be the case
        // after OnMouseLost.
        if (HasCapture()) {
            ReleaseMouse();
        }
        Refresh();
    });
}

void qvWXTabs::OnMouseMotion(wxMouseEvent& event) {
    // While the button is held the hover flags stay as they are, so dragging across the bar does
    // not light up other tabs.
    if (event.LeftIsDown()) {
        return;
    }
    locked(mutex, [&] {
        for (qvWXTab& tab : tabs) {
            tab.hovered = tab.IsMouseOver(event.GetPosition());
        }
        Refresh();
    });
}

void qvWXTabs::OnMouseEnter(wxMouseEvent& event) {
    locked(mutex, [&] {
        for (qvWXTab& tab : tabs) {
            if (tab.IsMouseOver(event.GetPosition())) {
                tab.hovered = true;
                Refresh();
                break;
            }
        }
    });
}

// Leaves pressed alone, so a press survives the pointer leaving the bar and the release can still
// select the tab.
void qvWXTabs::OnMouseLeave(wxMouseEvent&) {
    locked(mutex, [&] {
        for (qvWXTab& tab : tabs) {
            tab.hovered = false;
        }
        Refresh();
    });
}

// wxWidgets expects a window that captures the mouse to handle this event. The capture is already
// gone, so it is not released here; clearing pressed keeps a later release from selecting a tab.
void qvWXTabs::OnMouseLost(wxMouseCaptureLostEvent&) {
    locked(mutex, [&] {
        for (qvWXTab& tab : tabs) {
            tab.pressed = false;
            tab.hovered = false;
        }
        Refresh();
    });
}

void qvWXTabs::OnEraseBackground(wxEraseEvent&) {}

void qvWXTabs::OnResize(wxSizeEvent&) {
    // The bottom line depends on the panel size, so all of it is redrawn; the tabs keep their
    // positions.
    Refresh();
}
