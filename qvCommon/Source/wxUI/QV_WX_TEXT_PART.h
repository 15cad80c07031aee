#pragma once

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/geometry.h>
#include <wx/string.h>

class wxGraphicsContext;

// Wrapping of a qvWXStaticText: 0 none, 1 none with an ellipsis, 2 at any character, 3 after a space.
using QV_TEXT_WRAP_TYPE = int;
// 0 left, 1 centred, 2 right (vertically: 1 centred, anything else bottom).
using QV_TEXT_ALIGNMENT_TYPE = int;

// One styled run of a qvWXStaticText; copies hold their own font.
class QV_WX_TEXT_PART {
public:
    QV_WX_TEXT_PART() = default;
    QV_WX_TEXT_PART(const QV_WX_TEXT_PART& other);
    QV_WX_TEXT_PART& operator=(const QV_WX_TEXT_PART& other);

    const wxString& GetText() const { return text; }
    const wxFont& GetFont() const { return font; }
    void SetText(const wxString& newText);
    void SetFont(const wxFont& newFont);
    void SetBold(bool bold);
    // The cached extent (width, height), measured first when unknown; (-1, -1) with an invalid font.
    wxPoint2DDouble GetTextExtent(wxGraphicsContext* gc);

    bool newLine = false;
    wxColour color;
    wxColour hoverColor;
    wxColour clickedColor;
    wxColour disabledColor;
    bool highlightWhenHover = false;
    bool highlightWhenClicked = false;
    QV_TEXT_ALIGNMENT_TYPE alignment = 0;
    wxString text;
    wxFont font;
    wxPoint2DDouble extent{-1, -1};
};
