/*
 * Paints a push button by hand and turns mouse events into wxEVT_BUTTON. The mouse handlers set
 * isPressed and isHovered and ask for a repaint; OnPaint maps those flags, isSpecial and the
 * enabled state to three colours and draws through a graphics context, or through the plain DC
 * when none can be made. The minimum size follows the label or the image. The setters change label
 * and font under mutex, and OnPaint copies both under it before drawing.
 */
#include "wxUI/qvWXButton.h"

#include "wxUI/QvWXColor.h"
#include "wxUI/qvWXDrawUtils.h"

#include <wx/dcbuffer.h>
#include <wx/graphics.h>

#include <algorithm>
#include <cmath>

namespace {

int ceilInt(double value) {
    return static_cast<int>(std::ceil(value));
}

// outer fills the whole face and inner is painted over it slightly inset, so outer shows as the
// rim.
struct ButtonColors {
    QvWXColor outer;
    QvWXColor inner;
    QvWXColor text;
};

// When outer and inner come from the same row and state, the face has no visible rim.
ButtonColors pick(QV_UI_COMPONENT_STATE outerState, QV_UI_COMPONENT_TYPE innerType,
                  QV_UI_COMPONENT_STATE innerState, QV_UI_COMPONENT_STATE textState,
                  QV_UI_COMPONENT_TYPE outerType = QV_UI_OUTLINE) {
    return {QvWXColor::FromTable(outerType, outerState), QvWXColor::FromTable(innerType, innerState),
            QvWXColor::FromTable(QV_UI_CAPTION, textState)};
}

} // namespace

qvWXButton::qvWXButton(wxWindow* parent, int id, const wxString& text, const wxPoint& pos, const wxSize& size,
                       long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name), label(text) {
    // wxAutoBufferedPaintDC in OnPaint needs this style, which leaves the whole background to the
    // paint handler.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    font = DeepCloneFont(GetFont());
    const std::unique_ptr<wxGraphicsContext> gc = qvCreateMeasuringContext();
    if (gc) {
        SetMinSizeFromTextSize(gc.get(), size);
    }
    Bind(wxEVT_PAINT, &qvWXButton::OnPaint, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &qvWXButton::OnMouseLost, this);
    Bind(wxEVT_LEAVE_WINDOW, &qvWXButton::OnMouseLeave, this);
    Bind(wxEVT_LEFT_UP, &qvWXButton::OnMouseUp, this);
    Bind(wxEVT_LEFT_DOWN, &qvWXButton::OnMouseDown, this);
    Bind(wxEVT_ENTER_WINDOW, &qvWXButton::OnMouseEnter, this);
    // The second press of a quick pair arrives as a double click instead of a left-down, and must
    // press and capture in the same way.
    Bind(wxEVT_LEFT_DCLICK, &qvWXButton::OnMouseDown, this);
    Bind(wxEVT_ERASE_BACKGROUND, &qvWXButton::OnEraseBackground, this);
    Bind(wxEVT_SIZE, &qvWXButton::OnResize, this);
}

qvWXButton::qvWXButton(wxWindow* parent, int id, const unsigned char* pngData, size_t pngLength, double scale,
                       bool tint, const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : qvWXButton(parent, id, wxString(), pos, size, style, name) {
    // Replaces the minimum that the delegated constructor worked out for the empty label, so the
    // 60 by 20 floor for text does not apply to images.
    SetImgButton(pngData, pngLength, scale, tint, size);
}

void qvWXButton::SetLabel(const wxString& newLabel, bool recomputeNow) {
    mutex.lock("");
    label = newLabel;
    if (!isFixedSize) {
        // GetMinSize() goes in as the floor, so a shorter label does not shrink the button. With
        // recomputeNow false the measuring waits for OnPaint, which has a context of its own.
        if (recomputeNow) {
            const std::unique_ptr<wxGraphicsContext> gc = qvCreateMeasuringContext();
            if (gc) {
                SetMinSizeFromTextSize(gc.get(), GetMinSize());
            }
        } else {
            needsMinSizeUpdate = true;
        }
    }
    mutex.unlock();
    Refresh();
}

void qvWXButton::SetFixedSize(const wxSize& size) {
    isFixedSize = true;
    // A -1 in either direction keeps the current minimum, though later labels still stop resizing
    // the button.
    if (size.x != -1 && size.y != -1) {
        SetMinSize(size);
    }
}

void qvWXButton::SetFixedSizeFromMultipleLabels(const std::vector<wxString>& labels) {
    mutex.lock("");
    const wxString kept = label;
    const std::unique_ptr<wxGraphicsContext> gc = qvCreateMeasuringContext();
    if (gc) {
        // Each label takes its turn in the member that GetTextSize reads, and each result is the
        // floor for the next, so the largest wins: from a minimum width of 60, text widths 30, 70
        // and 50 give 66, 106 and 106. The lock keeps OnPaint from copying a borrowed label.
        for (const wxString& candidate : labels) {
            label = candidate;
            SetMinSizeFromTextSize(gc.get(), GetMinSize());
        }
    }
    label = kept;
    isFixedSize = true;
    mutex.unlock();
    Refresh();
}

void qvWXButton::SetBold() {
    mutex.lock("");
    font.MakeBold();
    mutex.unlock();
}

void qvWXButton::SetSpecial() {
    mutex.lock("");
    isSpecial = true;
    mutex.unlock();
}

void qvWXButton::SetImgButton(const unsigned char* data, size_t length, double scale, bool tint,
                              wxSize size) {
    const double s = QV_GetDPIScaleFactor(this);
    bitmap = wxBitmap::NewFromPNGData(data, length);
    // Data that does not decode leaves an invalid bitmap, which counts as 0 by 0 and makes
    // painting fall back to the label. A 64-pixel PNG at scale 0.25 is resampled to 16 pixels.
    if (bitmap.IsOk()) {
        const int w = wxRound(bitmap.GetWidth() * (s * scale));
        const int h = wxRound(bitmap.GetHeight() * (s * scale));
        bitmap = wxBitmap(bitmap.ConvertToImage().Scale(w, h, wxIMAGE_QUALITY_HIGH), -1, 1.0);
    }
    tintImage = tint;
    SetMinSizeFromImageSize(size);
    Refresh();
}

// size is a floor, and a -1 in it has no effect. Text of 50 by 16 gives 86 by 22, with 18 added at
// each side and 3 above and below. This takes no lock itself: SetLabel,
// SetFixedSizeFromMultipleLabels and OnPaint hold mutex around the call.
void qvWXButton::SetMinSizeFromTextSize(wxGraphicsContext* gc, const wxSize& size) {
    const double s = QV_GetDPIScaleFactor(this);
    const wxSize text = GetTextSize(gc);
    SetMinSize(wxSize(std::max({text.x + 2 * ceilInt(18 * s), ceilInt(60 * s), size.x}),
                      std::max({text.y + 2 * ceilInt(3 * s), ceilInt(20 * s), size.y})));
}

void qvWXButton::SetMinSizeFromImageSize(const wxSize& size) {
    const double s = QV_GetDPIScaleFactor(this);
    const wxSize image = bitmap.IsOk() ? bitmap.GetSize() : wxSize(0, 0);
    SetMinSize(wxSize(std::max(image.x + 2 * ceilInt(18 * s), size.x),
                      std::max(image.y + 2 * ceilInt(3 * s), size.y)));
}

wxSize qvWXButton::GetTextSize(wxGraphicsContext* gc) {
    if (gc == nullptr) {
        return wxSize(0, 0);
    }
    double w = 0;
    double h = 0;
    gc->SetFont(font, *wxBLACK);
    gc->GetTextExtent(label, &w, &h);
    // Goes to the next whole pixel above the extent, so 41.0 and 41.2 both give 42 and the text is
    // not cut.
    return wxSize(static_cast<int>(std::floor(w + 1)), static_cast<int>(std::floor(h + 1)));
}

void qvWXButton::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));

    mutex.lock("");
    // Does the measuring that SetLabel put off, while the lock still guards label.
    if (gc && needsMinSizeUpdate) {
        SetMinSizeFromTextSize(gc.get(), GetMinSize());
        needsMinSizeUpdate = false;
    }
    const wxFont fontCopy = font;
    const wxString labelCopy = label;
    mutex.unlock();

    const QvWXColor background = QvWXColor::FromTable(QV_UI_BACKGROUND, QV_UI_NORMAL);
    dc.SetBackground(wxBrush(background));
    dc.SetPen(wxPen(background, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(background));
    dc.Clear();

    ButtonColors colors;
    // The order decides: disabled beats the flags, and pressed comes before hovered because a
    // pressed button is normally hovered too. Special buttons take outer and inner from one row
    // and state, so they look solid.
    if (!IsEnabled()) {
        colors = pick(QV_UI_DISABLED, QV_UI_FILL, QV_UI_DISABLED, QV_UI_DISABLED);
    } else if (isPressed && isSpecial) {
        colors = pick(QV_UI_HOVER, QV_UI_TEXT, QV_UI_HOVER, QV_UI_PRESSED, QV_UI_TEXT);
    } else if (isPressed) {
        colors = pick(QV_UI_PRESSED, QV_UI_FILL, QV_UI_PRESSED, QV_UI_PRESSED);
    } else if (isHovered && isSpecial) {
        colors = pick(QV_UI_HOVER, QV_UI_OUTLINE, QV_UI_HOVER, QV_UI_PRESSED);
    } else if (isHovered) {
        colors = pick(QV_UI_HOVER, QV_UI_FILL, QV_UI_HOVER, QV_UI_HOVER);
    } else if (isSpecial) {
        colors = pick(QV_UI_NORMAL, QV_UI_OUTLINE, QV_UI_NORMAL, QV_UI_PRESSED);
    } else {
        colors = pick(QV_UI_NORMAL, QV_UI_FILL, QV_UI_NORMAL, QV_UI_NORMAL);
    }

    if (gc) {
        PaintWithContext(gc.get(), colors.outer, colors.inner, colors.text, fontCopy, labelCopy);
    } else {
        PaintWithoutContext(dc, colors.outer, colors.inner, colors.text, fontCopy, labelCopy);
    }
}

void qvWXButton::PaintWithContext(wxGraphicsContext* gc, const wxColour& outer, const wxColour& inner,
                                  const wxColour& text, const wxFont& fontCopy, const wxString& labelCopy) {
    const double s = QV_GetDPIScaleFactor(this);
    const wxSize client = GetClientSize();
    const double W = client.x;
    const double H = client.y;
    gc->SetBrush(wxBrush(outer));
    gc->DrawRoundedRectangle(0, 0, W, H, 10 * s);
    gc->SetBrush(wxBrush(inner));
    gc->DrawRoundedRectangle(s, s, W - 2 * s, H - 2 * s, 10 * s);
    if (bitmap.IsOk()) {
        const double bw = bitmap.GetWidth();
        const double bh = bitmap.GetHeight();
        // Only pure black pixels take the text colour; other shades stay. The tinted copy is made
        // at each paint, so it follows the button's state and the stored bitmap keeps its black.
        if (tintImage) {
            wxImage image = bitmap.ConvertToImage();
            image.Replace(0, 0, 0, text.Red(), text.Green(), text.Blue());
            gc->DrawBitmap(wxBitmap(image), (W - bw) * 0.5, (H - bh) * 0.5, bw, bh);
        } else {
            gc->DrawBitmap(bitmap, (W - bw) * 0.5, (H - bh) * 0.5, bw, bh);
        }
        return;
    }
    gc->SetFont(fontCopy, text);
    double tw = 0;
    double th = 0;
    gc->GetTextExtent(labelCopy, &tw, &th);
    // Text of 50 by 16 in a face of 86 by 22 starts at x 18 and y 2, one pixel above the exact
    // centre.
    gc->DrawText(labelCopy, (W - tw) * 0.5, (H - th) * 0.5 - 1);
}

void qvWXButton::PaintWithoutContext(wxDC& dc, const wxColour& outer, const wxColour& inner,
                                     const wxColour& text, const wxFont& fontCopy,
                                     const wxString& labelCopy) {
    const wxSize client = GetClientSize();
    dc.SetBrush(wxBrush(outer));
    dc.DrawRectangle(0, 0, client.x, client.y);
    dc.SetBrush(wxBrush(inner));
    dc.DrawRectangle(1, 1, client.x - 2, client.y - 2);
    dc.SetFont(fontCopy);
    const wxSize extent = dc.GetTextExtent(labelCopy);
    dc.SetTextForeground(text);
    dc.DrawText(labelCopy, (client.x - extent.x) / 2, (client.y - extent.y) / 2 - 1);
}

void qvWXButton::OnMouseDown(wxMouseEvent&) {
    isPressed = true;
    // With the capture held, the release reaches OnMouseUp even when the pointer has left the
    // button.
    CaptureMouse();
    Refresh();
}

void qvWXButton::OnMouseUp(wxMouseEvent&) {
    isPressed = false;
    // The capture may already have been lost, and ReleaseMouse() is valid only while the window
    // holds it.
    if (HasCapture()) {
        ReleaseMouse();
    }
    Refresh();
    wxCommandEvent clicked(wxEVT_BUTTON, GetId());
    clicked.SetEventObject(this);
    // The event is queued, so the owner's handler runs after this method has returned.
    wxPostEvent(GetEventHandler(), clicked);
}

void qvWXButton::OnMouseEnter(wxMouseEvent&) {
    if (IsEnabled()) {
        isHovered = true;
        Refresh();
    }
}

void qvWXButton::OnMouseLeave(wxMouseEvent&) {
    if (IsEnabled()) {
        isHovered = false;
        Refresh();
    }
}

// wxWidgets expects a window that captures the mouse to handle losing it. The press is dropped
// without a wxEVT_BUTTON.
void qvWXButton::OnMouseLost(wxMouseCaptureLostEvent&) {
    isHovered = false;
    isPressed = false;
    Refresh();
}

// OnPaint clears the whole client area itself, so erasing beforehand would only add flicker.
void qvWXButton::OnEraseBackground(wxEraseEvent&) {}

void qvWXButton::OnResize(wxSizeEvent&) {
    Refresh();
}
