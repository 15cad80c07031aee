/*
 * Declares a panel that keeps styled text as a flat list of parts and the same part type again as
 * a list of lines, with a mutex field for each list. The inline setters for font, colour and
 * alignment just store a value; they neither repaint nor touch either list, so a caller sets the
 * style first and adds the text after it. Hover, press and recompute flags are atomics, so a
 * single flag can be read or set without taking a mutex.
 */
#pragma once

#include "Utils/qvMutex.h"
#include "wxUI/QV_WX_TEXT_PART.h"

#include <wx/panel.h>

#include <atomic>
#include <functional>
#include <vector>

// The kit's static text: styled parts laid out into lines by one of four wrapping modes, painted by
// itself, the part under the mouse highlighted; it sets its own minimum size and tells sizeCallback.
class qvWXStaticText : public wxPanel {
public:
    qvWXStaticText(wxWindow* parent, int id, const wxString& label, const QV_TEXT_WRAP_TYPE& wrapType,
                   std::function<void()> sizeCallback, const wxPoint& pos, const wxSize& size, long style,
                   const wxString& name);
    ~qvWXStaticText() override = default;

    void SetCurrentDefaultStyle();
    void SetCurrentFont(const wxFont& font) { currentFont = font; }
    void SetCurrentAlignment(const QV_TEXT_ALIGNMENT_TYPE& alignment) { currentAlignment = alignment; }
    void SetCurrentColor(const wxColour& colour) { currentColor = colour; }
    void SetCurrentTextHighlightWhenHover(bool on, const wxColour* colour);
    void SetCurrentTextHighlightWhenClicked(bool on, const wxColour* colour);
    void AlignVertically(const QV_TEXT_ALIGNMENT_TYPE& alignment) { verticalAlignment = alignment; }
    void AddText(const wxString& text, bool newLine);
    void StartOrEndTextModification(bool start);
    void SetLabel(const wxString& label) override;
    void Clear();
    void SetBold(bool bold);
    void UpdateSizing(bool withMinSize);
    bool Enable(bool enable = true) override;

    wxSize ComputeTextLines(wxGraphicsContext* gc, bool forMinSize);
    void SetMinSizeFromText(wxGraphicsContext* gc);
    void RenderText(wxGraphicsContext* gc);

    // Read access for owners and tests.
    std::vector<std::vector<QV_WX_TEXT_PART>> GetLines();
    wxSize GetComputedSize() const { return computedSize; }
    double margin = 1.0;
    double lineSpacing = 2.0;

    static constexpr int kMaxSplitPasses = 1000;

private:
    // Only declared here, which is enough for the reference parameters below; the definition can
    // stay out of the header.
    struct LineState;

    void ClearInternal();
    void OnPaint(wxPaintEvent& event);
    void OnResize(wxSizeEvent& event);
    // The empty handler consumes the event without Skip, so once bound it keeps wxWidgets from
    // clearing the background before a paint, which would flicker.
    void OnEraseBackground(wxEraseEvent& event) {}
    void OnMouseDown(wxMouseEvent& event);
    void OnMouseUp(wxMouseEvent& event);
    void OnMouseEnter(wxMouseEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void OnMouseMotion(wxMouseEvent& event);
    void OnMouseLost(wxMouseCaptureLostEvent& event);
    void TakeMousePosition(const wxMouseEvent& event);
    // Takes the part by reference, so changes made to it reach the caller, while PlaceSplitting
    // gets a copy it can cut up freely.
    void PlaceWithEllipsis(wxGraphicsContext* gc, LineState& state, QV_WX_TEXT_PART& part,
                           double maxLineSize);
    void PlaceSplitting(wxGraphicsContext* gc, LineState& state, QV_WX_TEXT_PART part, double maxLineSize);
    wxColour PartColour(const QV_WX_TEXT_PART& part, double x, double y, const wxPoint2DDouble& extent,
                        bool enabled) const;

    std::vector<QV_WX_TEXT_PART> parts;
    wxColour currentColor;
    wxColour currentHoverColor;
    wxColour currentClickedColor;
    wxColour currentDisabledColor;
    wxFont currentFont;
    QV_TEXT_ALIGNMENT_TYPE currentAlignment = 0;
    bool currentHighlightWhenHover = false;
    bool currentHighlightWhenClicked = false;
    bool hoverHandlersBound = false;
    bool clickHandlersBound = false;
    wxSize lastSize;
    qvMutex partsMutex{""};
    qvMutex linesMutex{"qvWXStaticText"};
    std::vector<std::vector<QV_WX_TEXT_PART>> lines;
    wxSize computedSize{0, 0};
    QV_TEXT_WRAP_TYPE wrapType;
    std::atomic<bool> needsRecompute{false};
    std::atomic<bool> sizingRequested{false};
    std::atomic<bool> mouseDown{false};
    std::atomic<bool> mouseInside{false};
    // Unlike the flags above it, this is a plain two-integer value, so access from several threads
    // would need a lock.
    wxPoint mousePosition{0, 0};
    QV_TEXT_ALIGNMENT_TYPE verticalAlignment = 0;
    std::function<void()> sizeCallback;
};
