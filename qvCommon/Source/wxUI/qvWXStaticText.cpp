/*
 * Shows text made of parts, each with its own font, alignment and state colours, laid out in lines
 * by a wrap type. Changes to the text edit the parts and mark the layout as stale; the next paint
 * turns parts into lines, updates the minimum size where needed, and draws. The parts and the
 * lines have a mutex each, and one is released before the other is taken. Mouse handlers are bound
 * while some part wants highlighting; they record the pointer and button state from which painting
 * picks the colours.
 */
#include "wxUI/qvWXStaticText.h"

#include "Utils/QvLogSite.h"
#include "wxUI/QvWXColor.h"
#include "wxUI/qvWXDrawUtils.h"
#include "wxUI/qvWXUtils.h"

#include <wx/dcbuffer.h>
#include <wx/graphics.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

namespace {

void logError(const qvUtf8String& message, const char* function) {
    QvLogSite("qvWXStaticText", function).log(QV_LOG_ERR, message);
}

void logBadFont(const wxString& text, const char* function) {
    logError(qvUtf8String("On part with text ") + wxStringToQvUtf8String(text) + " - Font is not OK !",
             function);
}

// Uses the stream's default format of six significant digits, so 1234567 becomes 1.23457e+06.
std::string number(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// Works on a copy, so the caller's part keeps its whole text while shorter versions are tried.
QV_WX_TEXT_PART withText(const QV_WX_TEXT_PART& part, const wxString& text) {
    QV_WX_TEXT_PART copy = part;
    copy.SetText(text);
    return copy;
}

} // namespace

// The line being filled while parts are laid out.
struct qvWXStaticText::LineState {
    std::vector<std::vector<QV_WX_TEXT_PART>> lines;
    std::vector<QV_WX_TEXT_PART> current;
    double totalHeight = 0;
    double widest = 0;
    double width = 0;
    double height = 0;
    double spacing = 0;
    // Set once an ellipsis is placed; the remaining parts are then left out, even those that start
    // a new line.
    bool stop = false;

    // Closes the current line and resets width and height for the next. Spacing is added after the
    // last line too, which ComputeTextLines takes back: two lines of 16 with spacing 4 add up to
    // 40, then 36. Closing an empty line is allowed and yields an empty entry, as when the very
    // first part has newLine set.
    void end() {
        totalHeight += height + spacing;
        widest = std::max(widest, width);
        width = 0;
        height = 0;
        lines.push_back(current);
        current.clear();
    }

    // The width comes from part.extent, so the part must have been measured before it is added.
    // Empty text is dropped; PlaceSplitting relies on this when it moves a whole part to the next
    // line.
    void add(const QV_WX_TEXT_PART& part) {
        if (part.text.empty()) {
            return;
        }
        width += part.extent.m_x;
        current.push_back(part);
    }
};

qvWXStaticText::qvWXStaticText(wxWindow* parent, int id, const wxString& label, const QV_TEXT_WRAP_TYPE& wrap,
                               std::function<void()> callback, const wxPoint& pos, const wxSize& size,
                               long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name), wrapType(wrap) {
    // wxAutoBufferedPaintDC in OnPaint requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Must come before SetLabel, because AddText copies the current style into the new part.
    SetCurrentDefaultStyle();
    SetLabel(label);
    Bind(wxEVT_PAINT, &qvWXStaticText::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &qvWXStaticText::OnEraseBackground, this);
    Bind(wxEVT_SIZE, &qvWXStaticText::OnResize, this);
    lastSize = GetSize();
    // Unwrapped text gets its minimum size at once; wrap type 1 does so just when the caller gave
    // no size of its own.
    if (wrapType == 0 || (wrapType == 1 && size == wxDefaultSize)) {
        const std::unique_ptr<wxGraphicsContext> gc = qvCreateMeasuringContext();
        if (gc) {
            SetMinSizeFromText(gc.get());
        }
    }
    // Stored last, so that the measuring above cannot call it while the control is still being
    // constructed.
    sizeCallback = std::move(callback);
}

// Sets the style for parts added from now on; parts already added keep theirs. Colours are read
// from the table here, not at paint time.
void qvWXStaticText::SetCurrentDefaultStyle() {
    currentFont = DeepCloneFont(GetFont());
    currentAlignment = 0;
    currentColor = QvWXColor::FromTable(QV_UI_TEXT, QV_UI_NORMAL);
    currentHoverColor = QvWXColor::FromTable(QV_UI_TEXT, QV_UI_HOVER);
    currentClickedColor = QvWXColor::FromTable(QV_UI_TEXT, QV_UI_PRESSED);
    currentDisabledColor = QvWXColor::FromTable(QV_UI_TEXT, QV_UI_DISABLED);
    currentHighlightWhenHover = false;
    currentHighlightWhenClicked = false;
}

void qvWXStaticText::SetCurrentTextHighlightWhenHover(bool on, const wxColour* colour) {
    currentHighlightWhenHover = on;
    // Without a colour the table's hover colour returns, not the one set before.
    currentHoverColor = colour != nullptr ? *colour : QvWXColor::FromTable(QV_UI_TEXT, QV_UI_HOVER);
}

void qvWXStaticText::SetCurrentTextHighlightWhenClicked(bool on, const wxColour* colour) {
    currentHighlightWhenClicked = on;
    currentClickedColor = colour != nullptr ? *colour : QvWXColor::FromTable(QV_UI_TEXT, QV_UI_PRESSED);
}

// Appends a part that carries a snapshot of the current style. It requests neither layout nor
// repaint: SetLabel does that itself, and a caller adding parts directly ends with
// StartOrEndTextModification(false).
void qvWXStaticText::AddText(const wxString& text, bool newLine) {
    if (text.empty()) {
        return;
    }
    // The flag prevents a second binding, which would run each handler twice per event.
    if (currentHighlightWhenHover && !hoverHandlersBound) {
        Bind(wxEVT_MOUSE_CAPTURE_LOST, &qvWXStaticText::OnMouseLost, this);
        Bind(wxEVT_LEAVE_WINDOW, &qvWXStaticText::OnMouseLeave, this);
        Bind(wxEVT_ENTER_WINDOW, &qvWXStaticText::OnMouseEnter, this);
        Bind(wxEVT_MOTION, &qvWXStaticText::OnMouseMotion, this);
        hoverHandlersBound = true;
    }
    if (currentHighlightWhenClicked && !clickHandlersBound) {
        Bind(wxEVT_LEFT_UP, &qvWXStaticText::OnMouseUp, this);
        Bind(wxEVT_LEFT_DOWN, &qvWXStaticText::OnMouseDown, this);
        // wxWidgets reports the second press of a double click as this event, so without it that
        // press would go unnoticed.
        Bind(wxEVT_LEFT_DCLICK, &qvWXStaticText::OnMouseDown, this);
        clickHandlersBound = true;
    }
    QV_WX_TEXT_PART part;
    part.newLine = newLine;
    part.color = currentColor;
    part.hoverColor = currentHoverColor;
    part.clickedColor = currentClickedColor;
    part.disabledColor = currentDisabledColor;
    part.highlightWhenHover = currentHighlightWhenHover;
    part.highlightWhenClicked = currentHighlightWhenClicked;
    part.alignment = currentAlignment;
    part.text = text;
    part.font = DeepCloneFont(currentFont);
    partsMutex.lock("");
    parts.push_back(part);
    partsMutex.unlock();
}

void qvWXStaticText::StartOrEndTextModification(bool start) {
    // Starting a modification just repaints the existing lines; ending it makes the next paint lay
    // out the new parts.
    if (!start) {
        needsRecompute = true;
    }
    Refresh();
}

void qvWXStaticText::SetLabel(const wxString& label) {
    // An empty label leaves the shown text as it is; Clear is the way to remove it.
    if (label.empty()) {
        return;
    }
    ClearInternal();
    AddText(label, false);
    needsRecompute = true;
    Refresh();
}

void qvWXStaticText::Clear() {
    ClearInternal();
    needsRecompute = true;
    Refresh();
}

// Drops the parts together with the handlers bound for them; resetting the flags lets AddText bind
// again when a new part needs it.
void qvWXStaticText::ClearInternal() {
    if (hoverHandlersBound) {
        Unbind(wxEVT_MOUSE_CAPTURE_LOST, &qvWXStaticText::OnMouseLost, this);
        Unbind(wxEVT_LEAVE_WINDOW, &qvWXStaticText::OnMouseLeave, this);
        Unbind(wxEVT_ENTER_WINDOW, &qvWXStaticText::OnMouseEnter, this);
        Unbind(wxEVT_MOTION, &qvWXStaticText::OnMouseMotion, this);
        hoverHandlersBound = false;
    }
    if (clickHandlersBound) {
        Unbind(wxEVT_LEFT_UP, &qvWXStaticText::OnMouseUp, this);
        Unbind(wxEVT_LEFT_DOWN, &qvWXStaticText::OnMouseDown, this);
        Unbind(wxEVT_LEFT_DCLICK, &qvWXStaticText::OnMouseDown, this);
        clickHandlersBound = false;
    }
    partsMutex.lock("");
    parts.clear();
    partsMutex.unlock();
}

// Changes the parts already added, not the current style, and requests no layout; UpdateSizing
// does that.
void qvWXStaticText::SetBold(bool bold) {
    partsMutex.lock("");
    for (QV_WX_TEXT_PART& part : parts) {
        part.SetBold(bold);
    }
    partsMutex.unlock();
}

// The request matters for wrap type 1, where RenderText otherwise leaves the minimum size alone;
// the other types update it at each new layout.
void qvWXStaticText::UpdateSizing(bool withMinSize) {
    if (withMinSize) {
        sizingRequested = true;
    }
    needsRecompute = true;
    Refresh();
}

bool qvWXStaticText::Enable(bool enable) {
    const bool changed = wxPanel::Enable(enable);
    // The text colour depends on the enabled state, so the control has to be redrawn.
    Refresh();
    return changed;
}

// Returns a copy taken under the lock, so the caller can go through it while a later layout
// replaces the lines.
std::vector<std::vector<QV_WX_TEXT_PART>> qvWXStaticText::GetLines() {
    linesMutex.lock("");
    std::vector<std::vector<QV_WX_TEXT_PART>> copy = lines;
    linesMutex.unlock();
    return copy;
}

// Shortens the first part that does not fit and ends the layout there. The length to try first is
// taken in proportion to the width: 20 characters of 150 pixels after 50 used ones, with 100
// available, give 20 x 100 / 200 = 10. From there one character at a time is removed until the
// text with its two dots fits.
void qvWXStaticText::PlaceWithEllipsis(wxGraphicsContext* gc, LineState& state, QV_WX_TEXT_PART& part,
                                       double maxLineSize) {
    const double w = part.extent.m_x;
    const long length = static_cast<long>(part.text.length());
    const long estimate = static_cast<long>(std::ceil(length * maxLineSize / (state.width + w)));
    // Without usable width the estimate is zero or less, and the part is placed whole.
    if (estimate <= 0) {
        state.add(part);
    } else {
        QV_WX_TEXT_PART cut;
        for (long n = std::min(estimate, length); n >= 1; --n) {
            cut = withText(part, part.text.Left(static_cast<size_t>(n)) + "..");
            // One character and the dots are kept even if they are too wide, so that something is
            // shown.
            if (state.width + cut.GetTextExtent(gc).m_x <= maxLineSize || n == 1) {
                break;
            }
        }
        state.add(cut);
    }
    // The tooltip joins all parts without a separator, including those the layout leaves out. They
    // can be read without locking here because ComputeTextLines holds partsMutex around this call.
    wxString whole;
    for (const QV_WX_TEXT_PART& each : parts) {
        whole += each.text;
    }
    SetToolTip(new wxToolTip(whole));
    state.stop = true;
}

// Each pass looks for the longest prefix that fits the open line, closes that line and goes on
// with the rest. At 10 pixels per character and 70 available, wrap type 3 cuts "one two three"
// thus: "one two " needs 80 and fails, "one " fits, then "two ", and "three" stays as the
// remainder.
void qvWXStaticText::PlaceSplitting(wxGraphicsContext* gc, LineState& state, QV_WX_TEXT_PART part,
                                    double maxLineSize) {
    double w = part.extent.m_x;
    double lineStart = state.width;
    bool characterSplitting = false;
    int pass = 0;
    for (; pass < kMaxSplitPasses; ++pass) {
        const long length = static_cast<long>(part.text.length());
        // Starts one short of the full length, since the whole part is already known not to fit.
        for (long j = length - 1; j >= 0; --j) {
            // Wrap type 3 cuts just after a space, or at 0, which moves the whole rest to the next
            // line. At 0 on a line that began empty, moving would gain nothing, so the rest of
            // this part is split between characters, as in wrap type 2.
            if (wrapType == 3 && !characterSplitting) {
                if (j > 0 && part.text[static_cast<size_t>(j - 1)] != ' ') {
                    continue;
                }
                if (j == 0 && lineStart == 0) {
                    characterSplitting = true;
                    break;
                }
            }
            QV_WX_TEXT_PART prefix = withText(part, part.text.Left(static_cast<size_t>(j)));
            if (state.width + prefix.GetTextExtent(gc).m_x > maxLineSize) {
                continue;
            }
            state.add(prefix);
            state.end();
            part = withText(part, part.text.Mid(static_cast<size_t>(j)));
            const wxPoint2DDouble rest = part.GetTextExtent(gc);
            // The closing of the line reset the height to 0, so the rest has to set it again for
            // the new line.
            state.height = std::max(state.height, rest.m_y);
            w = rest.m_x;
            break;
        }
        lineStart = state.width;
        if (state.width + w <= maxLineSize) {
            break;
        }
    }
    // When not even one character fits, passes make no progress; the limit ends the loop and the
    // rest is placed although it is too wide.
    if (pass == kMaxSplitPasses) {
        logError("While Loop Security Reached !", "ComputeTextLines");
        logError("  - currentLineWidth : " + number(state.width), "ComputeTextLines");
        logError("  - currentPartSize.m_x : " + number(w), "ComputeTextLines");
        logError("  - maxLineSize : " + number(maxLineSize), "ComputeTextLines");
        logError(qvUtf8String("  - currentPartToAdd->text : ") + wxStringToQvUtf8String(part.text),
                 "ComputeTextLines");
    }
    // The rest goes into the line still open, so the next part can continue behind it.
    state.add(part);
}

// Lays all parts out for the current window width and returns the size they need, margins
// included. With forMinSize, wrap type 1 is measured uncut, so that its minimum is the full text
// width. A window of width 0 returns early and keeps the previous lines.
wxSize qvWXStaticText::ComputeTextLines(wxGraphicsContext* gc, bool forMinSize) {
    const int windowWidth = GetSize().x;
    if (windowWidth == 0) {
        return wxSize(0, 0);
    }
    const double maxLineSize = windowWidth - margin;
    LineState state;
    state.spacing = lineSpacing;
    partsMutex.lock("");
    for (QV_WX_TEXT_PART& part : parts) {
        if (state.stop) {
            break;
        }
        // The old line is closed before the part is measured, so that the part's height counts for
        // the new line.
        if (part.newLine) {
            state.end();
        }
        const wxPoint2DDouble extent = part.GetTextExtent(gc);
        state.height = std::max(extent.m_y, state.height);
        if (wrapType == 1) {
            if (forMinSize || state.width + extent.m_x <= maxLineSize) {
                state.add(part);
            } else {
                PlaceWithEllipsis(gc, state, part, maxLineSize);
            }
        } else if ((wrapType == 2 || wrapType == 3) && maxLineSize > 0 &&
                   state.width + extent.m_x > maxLineSize) {
            PlaceSplitting(gc, state, part, maxLineSize);
        } else {
            state.add(part);
        }
    }
    if (!state.current.empty()) {
        state.end();
    }
    state.totalHeight -= lineSpacing;
    computedSize = wxSize(static_cast<int>(std::ceil(state.widest + 2 * margin)),
                          static_cast<int>(std::ceil(state.totalHeight + 2 * margin)));
    partsMutex.unlock();
    // The layout was built in a local state, so readers of the lines get the old set or the
    // finished new one.
    linesMutex.lock("");
    lines = state.lines;
    linesMutex.unlock();
    return computedSize;
}

void qvWXStaticText::SetMinSizeFromText(wxGraphicsContext* gc) {
    const wxSize size = ComputeTextLines(gc, true);
    wxSize minimum = size;
    // Wrapping text may be narrowed by its parent down to one "A" in the first part's font; the
    // height is still the one needed at the present width.
    if (wrapType != 0 && wrapType != 1) {
        minimum.x = 0;
        partsMutex.lock("");
        if (!parts.empty()) {
            if (parts.front().font.IsOk()) {
                double w = 0;
                double h = 0;
                gc->SetFont(parts.front().font, *wxBLACK);
                gc->GetTextExtent("A", &w, &h);
                minimum.x = static_cast<int>(w);
            } else {
                logBadFont(parts.front().text, "SetMinSizeFromText");
            }
        }
        partsMutex.unlock();
    }
    // With no parts or a bad first font, wrapping text has width 0 here and keeps its former
    // minimum size.
    if (minimum.x != 0 && minimum.y != 0) {
        SetMinSize(minimum);
        // Runs after the new minimum is set and with both mutexes free, so the callback can call
        // GetLines. During a repaint it runs inside the paint handler.
        if (sizeCallback) {
            sizeCallback();
        }
    }
}

wxColour qvWXStaticText::PartColour(const QV_WX_TEXT_PART& part, double x, double y,
                                    const wxPoint2DDouble& extent, bool enabled) const {
    // The comparisons are strict, so a pointer exactly on the border between two parts highlights
    // neither.
    const bool over = x < mousePosition.x && mousePosition.x < x + extent.m_x && y < mousePosition.y &&
                      mousePosition.y < y + extent.m_y;
    // Pressed wins over hovered, and both win over the enabled or disabled colour.
    if (mouseDown && part.highlightWhenClicked && over) {
        return part.clickedColor;
    }
    if (mouseInside && part.highlightWhenHover && over) {
        return part.hoverColor;
    }
    return enabled ? part.color : part.disabledColor;
}

void qvWXStaticText::RenderText(wxGraphicsContext* gc) {
    // Layout comes before the lines are locked, because ComputeTextLines takes the same mutex to
    // store them.
    if (needsRecompute) {
        if (wrapType == 1 && !sizingRequested) {
            ComputeTextLines(gc, false);
        } else {
            sizingRequested = false;
            SetMinSizeFromText(gc);
        }
        needsRecompute = false;
    }
    const wxSize size = GetSize();
    if (size.x == 0 || size.y == 0) {
        return;
    }
    const bool enabled = IsEnabled();
    linesMutex.lock("");
    double y = margin;
    // Spare height goes above the text, halved for vertical alignment 1: a block of 40 in a window
    // of 100 then starts at 30 instead of 60. Text that is too tall starts at the margin.
    if (computedSize.y < size.y) {
        double d = size.y - computedSize.y;
        if (verticalAlignment == 1) {
            d /= 2;
        }
        y = std::max(d, margin);
    }
    for (std::vector<QV_WX_TEXT_PART>& line : lines) {
        double width = 0;
        double height = 0;
        bool sameAlignment = true;
        // A first pass measures the whole line, since its start depends on the total width. For 80
        // pixels in a window of 200, alignment 1 starts at 60 and alignment 2 at 120; mixed
        // alignments are logged and start at the margin.
        for (QV_WX_TEXT_PART& part : line) {
            const wxPoint2DDouble extent = part.GetTextExtent(gc);
            width += extent.m_x;
            height = std::max(height, extent.m_y);
            sameAlignment = sameAlignment && part.alignment == line.front().alignment;
        }
        double x = margin;
        if (!line.empty() && sameAlignment) {
            if (line.front().alignment == 1) {
                x = size.x / 2.0 - width / 2;
            } else if (line.front().alignment == 2) {
                x = size.x - width;
            }
        } else if (!sameAlignment) {
            logError("qvWXStaticText line with different Align vars !", "RenderText");
        }
        for (QV_WX_TEXT_PART& part : line) {
            if (!part.font.IsOk()) {
                logBadFont(part.text, "RenderText");
                // The part is skipped without moving x, so the next one takes its place.
                continue;
            }
            const wxPoint2DDouble extent = part.GetTextExtent(gc);
            gc->SetFont(part.font, PartColour(part, x, y, extent, enabled));
            gc->DrawText(part.text, x, y);
            x += extent.m_x;
        }
        y += height + lineSpacing;
    }
    linesMutex.unlock();
}

void qvWXStaticText::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (!gc) {
        return;
    }
    dc.SetBackground(wxBrush(QvWXColor::FromTable(QV_UI_BACKGROUND, QV_UI_NORMAL)));
    dc.SetPen(*wxMEDIUM_GREY_PEN);
    dc.SetBrush(*wxMEDIUM_GREY_BRUSH);
    // Has to precede the text, since with wxBG_STYLE_PAINT the background is not erased
    // beforehand.
    dc.Clear();
    RenderText(gc.get());
}

void qvWXStaticText::OnResize(wxSizeEvent& event) {
    // Line breaks depend on the size, so a real change needs a new layout; an event with the same
    // size just repaints.
    if (event.GetSize() != lastSize) {
        needsRecompute = true;
        lastSize = event.GetSize();
    }
    Refresh();
    event.Skip();
}

void qvWXStaticText::TakeMousePosition(const wxMouseEvent& event) {
    mousePosition = event.GetPosition();
    Refresh();
}

void qvWXStaticText::OnMouseDown(wxMouseEvent& event) {
    // The exchange returns the former state, so a repeated press without a release between them
    // does not move the recorded position.
    if (!mouseDown.exchange(true) && clickHandlersBound) {
        TakeMousePosition(event);
    }
    event.Skip();
}

void qvWXStaticText::OnMouseUp(wxMouseEvent& event) {
    if (mouseDown.exchange(false) && clickHandlersBound) {
        TakeMousePosition(event);
    }
    event.Skip();
}

void qvWXStaticText::OnMouseEnter(wxMouseEvent& event) {
    if (!mouseInside.exchange(true) && hoverHandlersBound) {
        // While the button is down the position stays where it was pressed, so the pressed part
        // keeps its colour as the pointer moves.
        if (!mouseDown) {
            mousePosition = event.GetPosition();
        }
        Refresh();
    }
    event.Skip();
}

void qvWXStaticText::OnMouseMotion(wxMouseEvent& event) {
    if (mouseInside && hoverHandlersBound) {
        if (!mouseDown) {
            mousePosition = event.GetPosition();
        }
        Refresh();
    }
    event.Skip();
}

void qvWXStaticText::OnMouseLeave(wxMouseEvent& event) {
    // Repaints just when the pointer was inside before; the pressed state is left for the release
    // to end.
    if (mouseInside.exchange(false) && hoverHandlersBound) {
        Refresh();
    }
    event.Skip();
}

// Losing the mouse capture ends the hover state in the same way as leaving the window.
void qvWXStaticText::OnMouseLost(wxMouseCaptureLostEvent& event) {
    if (mouseInside.exchange(false) && hoverHandlersBound) {
        Refresh();
    }
    event.Skip();
}
