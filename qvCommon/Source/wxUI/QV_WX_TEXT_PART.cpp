/*
 * Keeps one run of text with its font and caches the measured size, with -1 marking it as unknown.
 * SetText, SetFont and SetBold clear the cache and GetTextExtent fills it again, so code that
 * writes text or font directly must reset extent itself.
 */
#include "wxUI/QV_WX_TEXT_PART.h"

#include "Utils/QvLogSite.h"
#include "wxUI/qvWXDrawUtils.h"
#include "wxUI/qvWXUtils.h"

#include <wx/graphics.h>

QV_WX_TEXT_PART::QV_WX_TEXT_PART(const QV_WX_TEXT_PART& other) {
    *this = other;
}

QV_WX_TEXT_PART& QV_WX_TEXT_PART::operator=(const QV_WX_TEXT_PART& other) {
    if (this == &other) {
        return *this;
    }
    newLine = other.newLine;
    color = other.color;
    hoverColor = other.hoverColor;
    clickedColor = other.clickedColor;
    disabledColor = other.disabledColor;
    highlightWhenHover = other.highlightWhenHover;
    highlightWhenClicked = other.highlightWhenClicked;
    alignment = other.alignment;
    text = other.text;
    // The extent copied below stays valid because text and font are equal in both parts.
    font = DeepCloneFont(other.font);
    extent = other.extent;
    return *this;
}

void QV_WX_TEXT_PART::SetText(const wxString& newText) {
    text = newText;
    extent = wxPoint2DDouble(-1, -1);
}

void QV_WX_TEXT_PART::SetFont(const wxFont& newFont) {
    font = DeepCloneFont(newFont);
    extent = wxPoint2DDouble(-1, -1);
}

void QV_WX_TEXT_PART::SetBold(bool bold) {
    if (font.IsOk()) {
        font.SetNumericWeight(bold ? 700 : 400);
    }
    extent = wxPoint2DDouble(-1, -1);
}

wxPoint2DDouble QV_WX_TEXT_PART::GetTextExtent(wxGraphicsContext* gc) {
    if (extent.m_x != -1 && extent.m_y != -1) {
        return extent;
    }
    if (!font.IsOk()) {
        QvLogSite("qvWXStaticText", "GetTextExtent")
            .log(QV_LOG_ERR,
                 "Font is not ok For Part with text : ", [this] { return wxStringToQvUtf8String(text); });
        // The cache stays unknown here, so each call logs again until a usable font is set.
        return extent;
    }
    gc->SetFont(font, *wxBLACK);
    gc->GetTextExtent(text, &extent.m_x, &extent.m_y);
    return extent;
}
