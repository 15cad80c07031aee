/*
 * Implements a column's title cell, which draws itself as text and also prepares the icon and
 * inner width for the cells below it. The icon is decoded and scaled once, so painting does no PNG
 * work.
 */
#include "wxUI/qvWXTableHeaderInfo.h"

#include <wx/image.h>
#include <wx/log.h>

qvWXTableHeaderInfo::qvWXTableHeaderInfo(const wxPoint2DDouble& cellSize, const wxFont& cellFont, int ui,
                                         const qvWXTableCellType& cells, bool isLocked, bool separator)
    : qvWXTableCell_Text(cellSize, cellFont, false), columnType(cells), uiIndex(ui), locked(isLocked),
      separatorAfter(separator) {}

// A locked column masks all four flags, so its title keeps the plain text colour whatever the
// pointer or selection does.
void qvWXTableHeaderInfo::Render(const wxPoint2DDouble& pos, wxGraphicsContext* gc, double scale,
                                 bool rowHovered, bool selected, bool hovered, bool pressed) {
    qvWXTableCell_Text::Render(pos, gc, scale, rowHovered && !locked, selected && !locked, hovered && !locked,
                               pressed && !locked);
}

void qvWXTableHeaderInfo::SetButtonIconInfo(const unsigned char* pngData, unsigned long pngSize, double scale,
                                            bool tint) {
    iconTint = tint;
    if (pngData == nullptr || pngSize == 0) {
        icon.reset();
        return;
    }
    // Silences wxWidgets' log until the function returns, so a PNG that fails to decode raises no
    // message.
    const wxLogNull silence;
    const wxBitmap decoded = wxBitmap::NewFromPNGData(pngData, pngSize);
    if (!decoded.IsOk()) {
        icon.reset();
        return;
    }
    const int w = wxRound(decoded.GetWidth() * scale);
    const int h = wxRound(decoded.GetHeight() * scale);
    // Makes a new bitmap rather than changing the old one, so cells already holding the earlier
    // icon keep it.
    icon = std::make_shared<wxBitmap>(decoded.ConvertToImage().Scale(w, h, wxIMAGE_QUALITY_HIGH), -1, 1.0);
}

// The text case takes off the margins the text cell leaves: a width of 100 at scale 1.5 gives 85.
double qvWXTableHeaderInfo::GetColumnInternalWidth(double scale) const {
    switch (columnType) {
    case QV_WX_TABLE_CELL_BUTTON_ICON:
    case QV_WX_TABLE_CELL_CROSS:
    case QV_WX_TABLE_CELL_BOOL:
        return size.m_x - 2 * scale;
    case QV_WX_TABLE_CELL_TEXT:
        return size.m_x - 10 * scale;
    default:
        return size.m_x;
    }
}
