/*
 * Gives the hand-painted controls their shared helpers for scaling, fonts, colours, text joining
 * and measuring.
 */
#include "wxUI/qvWXDrawUtils.h"

#include "wxUI/qvWXUtils.h"

#include <wx/graphics.h>

double QV_GetDPIScaleFactor(wxWindow*) {
    return 1.0;
}

int ComputeTextHeight(wxSize* charSize, int lines) {
    // Multiplying before dividing keeps the fraction: one line of height 17 gives 204 / 10 = 20,
    // while 12 / 10 taken first would give 17.
    return lines * charSize->y * 12 / 10;
}

wxFont DeepCloneFont(const wxFont& font) {
    // An invalid font has no native description to read, so it yields another invalid font.
    if (!font.IsOk()) {
        return wxFont();
    }
    return wxFont(*font.GetNativeFontInfo());
}

wxColour NewColorMultiply(const wxColour* colour, int num, int den) {
    return wxColour(static_cast<unsigned char>(colour->Red() * num / den),
                    static_cast<unsigned char>(colour->Green() * num / den),
                    static_cast<unsigned char>(colour->Blue() * num / den), 255);
}

qvUtf8String operator+(const qvUtf8String& left, const wxString& right) {
    return left + wxStringToQvUtf8String(right);
}

std::unique_ptr<wxGraphicsContext> qvCreateMeasuringContext() {
    return std::unique_ptr<wxGraphicsContext>(
        wxGraphicsRenderer::GetDefaultRenderer()->CreateMeasuringContext());
}
