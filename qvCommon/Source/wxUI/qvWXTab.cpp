/*
 * Measures, hit-tests and paints one tab of the bar. UpdateFromContent has to run before the other
 * two are useful, because width and height stay 0 until then and the bar's font and scale decide
 * them.
 */
#include "wxUI/qvWXTab.h"

#include "wxUI/qvWXDrawUtils.h"
#include "wxUI/qvWXTabs.h"

#include <wx/graphics.h>

#include <cmath>

qvWXTab::qvWXTab(qvWXTabs* owner, const wxString& caption, const wxPoint& place)
    : parent(owner), label(caption), position(place) {}

void qvWXTab::UpdateFromContent(wxGraphicsContext* gc) {
    const double s = QV_GetDPIScaleFactor(parent);
    gc->SetFont(parent->GetTabFont(), *wxBLACK);
    gc->GetTextExtent(label, &textWidth, &textHeight);
    // The padding is twice the text offset used in OnPaint, 16 and 14: at scale 1 a 50 by 15 text
    // gives a tab of 82 by 43.
    width = std::ceil(textWidth + 32 * s);
    height = std::ceil(textHeight + 28 * s);
}

bool qvWXTab::IsMouseOver(const wxPoint& p) const {
    return position.x < p.x && p.x < position.x + static_cast<int>(width) && position.y < p.y &&
           p.y < position.y + static_cast<int>(height);
}

// Selected wins over pressed, and pressed over hovered; the result indexes the three colour
// arrays.
qvWXTab::State qvWXTab::PaintState() const {
    if (selected) {
        return SELECTED;
    }
    if (pressed) {
        return PRESSED;
    }
    return hovered ? HOVER : NORMAL;
}

void qvWXTab::OnPaint(wxGraphicsContext* gc, double d) const {
    const State state = PaintState();
    const double x = position.x;
    const double y = position.y;
    gc->SetBrush(wxBrush(borderColors[state]));
    gc->DrawRectangle(x, y, width, height);
    gc->SetBrush(wxBrush(fillColors[state]));
    // Inset on the left, top and right but not at the bottom, so the tab has no lower border.
    gc->DrawRectangle(x + d, y + d, width - 2 * d, height - d);
    gc->SetFont(parent->GetTabFont(), textColors[state]);
    gc->DrawText(label, x + 16 * d, y + 14 * d);
}
