/*
 * Holds a button's content, its interaction flags and its sizing rules in one panel. The private
 * handlers feed the flags, and the two paint methods receive ready colours and copies of the text
 * and font, so they need no lock.
 */
#pragma once

#include "Utils/qvMutex.h"

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/panel.h>

#include <atomic>
#include <vector>

class wxGraphicsContext;

// The kit's push button: painted with the kit's colours, showing a label or a PNG image, posting
// wxEVT_BUTTON on every left-button release.
class qvWXButton : public wxPanel {
public:
    qvWXButton(wxWindow* parent, int id, const wxString& label, const wxPoint& pos, const wxSize& size,
               long style, const wxString& name);
    qvWXButton(wxWindow* parent, int id, const unsigned char* pngData, size_t pngLength, double scale,
               bool tintImage, const wxPoint& pos, const wxSize& size, long style, const wxString& name);
    ~qvWXButton() override = default;

    void SetLabel(const wxString& newLabel, bool recomputeNow);
    void SetFixedSize(const wxSize& size);
    void SetFixedSizeFromMultipleLabels(const std::vector<wxString>& labels);
    void SetBold();
    void SetSpecial();
    void SetImgButton(const unsigned char* data, size_t length, double scale, bool tint, wxSize size);
    // Replaces the minimum size; the size argument is a lower bound for the result.
    void SetMinSizeFromTextSize(wxGraphicsContext* gc, const wxSize& size);
    void SetMinSizeFromImageSize(const wxSize& size);
    // Measures the current label in the current font; a null gc gives 0 by 0.
    wxSize GetTextSize(wxGraphicsContext* gc);

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouseLost(wxMouseCaptureLostEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void OnMouseUp(wxMouseEvent& event);
    void OnMouseDown(wxMouseEvent& event);
    void OnMouseEnter(wxMouseEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnResize(wxSizeEvent& event);

    void PaintWithContext(wxGraphicsContext* gc, const wxColour& outer, const wxColour& inner,
                          const wxColour& text, const wxFont& fontCopy, const wxString& labelCopy);
    void PaintWithoutContext(wxDC& dc, const wxColour& outer, const wxColour& inner, const wxColour& text,
                             const wxFont& fontCopy, const wxString& labelCopy);

    std::atomic<bool> isPressed{false};
    std::atomic<bool> isHovered{false};
    // Changes only the choice of colours in OnPaint; nothing clears it once set.
    std::atomic<bool> isSpecial{false};
    // Hold mutex to change label or font, since OnPaint copies the pair under it.
    wxString label;
    wxFont font;
    qvMutex mutex{"qvWXButton"};
    // Once true it stays true, and SetLabel then leaves the minimum size alone.
    std::atomic<bool> isFixedSize{false};
    // Set by SetLabel when measuring is put off; the next OnPaint that has a graphics context does
    // the work and clears it.
    std::atomic<bool> needsMinSizeUpdate{false};
    // While valid, it is drawn in place of the label when painting through a graphics context.
    wxBitmap bitmap;
    bool tintImage = false;
};
