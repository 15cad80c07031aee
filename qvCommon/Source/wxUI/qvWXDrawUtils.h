#pragma once

#include "String/qvUtf8String.h"

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <memory>

class wxGraphicsContext;
class wxWindow;

// The factor the kit multiplies its pixel measures by: 1.0 for every window.
double QV_GetDPIScaleFactor(wxWindow* window);

// lines x charSize->y x 12 / 10 in integers.
int ComputeTextHeight(wxSize* charSize, int lines);

// A font made from the native description of font, sharing nothing with it.
wxFont DeepCloneFont(const wxFont& font);

// Each of red, green and blue times num / den in integers; alpha 255.
wxColour NewColorMultiply(const wxColour* colour, int num, int den);

// The UTF-8 bytes of left, then right in UTF-8 (nothing when it cannot be converted).
qvUtf8String operator+(const qvUtf8String& left, const wxString& right);

// A context for measuring text that needs no shown window (GTK has none before a window is realized).
std::unique_ptr<wxGraphicsContext> qvCreateMeasuringContext();
