/*
 * Draws the kinds of table cell through a wxGraphicsContext. A cell keeps its content and size,
 * while the hover, selection and press flags come in with each Render call and are turned into one
 * colour by a fixed priority. The cell size is already in scaled pixels, so scale is applied only
 * to margins and line widths. Cells that stroke lines set their own pen and clear it again,
 * because the context is shared with whatever is drawn next.
 */
#include "wxUI/qvWXTableCell.h"

#include "wxUI/qvWXDrawUtils.h"

#include <wx/graphics.h>
#include <wx/image.h>

#include <algorithm>
#include <cmath>

namespace {

QvWXColor caption(QV_UI_COMPONENT_STATE state) {
    return QvWXColor::FromTable(QV_UI_CAPTION, state);
}

// The pen width is a whole number of pixels: a scale of 1.25 gives 1 and 1.5 gives 2. Pen and
// brush stay set in the context after the call.
void strokeWith(wxGraphicsContext* gc, const QvWXColor& colour, double scale) {
    gc->SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
    gc->SetPen(wxPen(colour, wxRound(scale), wxPENSTYLE_SOLID));
}

} // namespace

// The first match wins: the pointer on the cell itself beats selection, and selection beats a
// hovered row. A cross under the pointer in a selected line therefore takes the accent colour.
QvWXColor qvWXTableMarkColor(bool rowHovered, bool selected, bool hovered) {
    if (hovered) {
        return QvWXColor::FromTable(QV_UI_ACCENT, QV_UI_PRESSED);
    }
    if (selected) {
        return caption(QV_UI_PRESSED);
    }
    return caption(rowHovered ? QV_UI_HOVER : QV_UI_NORMAL);
}

qvWXTableCell::qvWXTableCell(const qvWXTableCellType& cellType, const wxPoint2DDouble& cellSize)
    : type(cellType), size(cellSize) {}

qvWXTableCell_Text::qvWXTableCell_Text(const wxPoint2DDouble& cellSize, const wxFont& cellFont,
                                       bool highlight)
    : qvWXTableCell(QV_WX_TABLE_CELL_TEXT, cellSize), textColor(caption(QV_UI_NORMAL)),
      font(DeepCloneFont(cellFont)), rowHoverHighlight(highlight) {}

void qvWXTableCell_Text::SetFont(const wxFont& cellFont) {
    font = DeepCloneFont(cellFont);
}

// Measures with the font currently set in gc, so the caller has to set the cell's font first, as
// Render does.
wxString qvWXTableCell_Text::ShownText(wxGraphicsContext* gc, double scale) const {
    double tw = 0;
    double th = 0;
    gc->GetTextExtent(text, &tw, &th);
    // Five scaled pixels stay free on each side: a cell 100 wide at scale 1 leaves 90 for the
    // text.
    const double available = size.m_x - 10 * scale;
    if (tw <= available) {
        return text;
    }
    // Starts from the share of characters that should fit and lets the loop shorten from there.
    // With 40 characters measuring 200 and 90 available, that is 40 * 90 / 200 = 18. The minimum
    // of 1 covers a column too narrow to leave any room.
    long n = std::max(1L, static_cast<long>(std::ceil(text.length() * available / tw)));
    while (true) {
        const wxString shown = n == 0 ? wxString("..") : text.Left(static_cast<size_t>(n)) + "..";
        double sw = 0;
        double sh = 0;
        gc->GetTextExtent(shown, &sw, &sh);
        if (sw <= available) {
            return shown;
        }
        // Not even the two dots fit, so nothing is drawn; this is also what ends the loop.
        if (n == 0) {
            return wxString();
        }
        --n;
    }
}

void qvWXTableCell_Text::Render(const wxPoint2DDouble& pos, wxGraphicsContext* gc, double scale,
                                bool rowHovered, bool selected, bool hovered, bool pressed) {
    QvWXColor colour = textColor;
    // Selection or a press beats any hover, and a hovered row counts only for cells made with the
    // highlight flag. The cell's own textColor shows in the remaining case.
    if (selected || pressed) {
        colour = caption(QV_UI_PRESSED);
    } else if (hovered || (rowHovered && rowHoverHighlight)) {
        colour = caption(QV_UI_HOVER);
    }
    gc->SetFont(font, colour);
    double tw = 0;
    double th = 0;
    // Only the height is used below. It is taken from the full text, so a cut does not move the
    // line vertically: 14 high in a cell of 20 starts 3 down.
    gc->GetTextExtent(text, &tw, &th);
    gc->DrawText(ShownText(gc, scale), pos.m_x + 5 * scale, pos.m_y + (size.m_y - th) * 0.5);
}

qvWXTableCell_Bool::qvWXTableCell_Bool(const wxPoint2DDouble& cellSize, bool initial)
    : qvWXTableCell(QV_WX_TABLE_CELL_BOOL, cellSize), value(initial) {}

void qvWXTableCell_Bool::Render(const wxPoint2DDouble& pos, wxGraphicsContext* gc, double scale,
                                bool rowHovered, bool selected, bool, bool) {
    // A false value draws nothing, so it looks the same as an empty cell.
    if (!value) {
        return;
    }
    const QvWXColor colour =
        selected ? caption(QV_UI_PRESSED) : caption(rowHovered ? QV_UI_HOVER : QV_UI_NORMAL);
    strokeWith(gc, colour, scale);
    const double k = 7 * scale;
    const double x0 = pos.m_x + k;
    const double y0 = pos.m_y + k;
    const double d = size.m_y - 2 * k;
    // The tick fills a square whose side comes from the cell height, placed at the left whatever
    // the column width. At height 24 and scale 1, k is 7 and d is 10, so it runs (7, 12), (10.44,
    // 17), (17, 7) from the cell's corner.
    const wxPoint2DDouble points[] = {{x0, y0 + 0.5 * d}, {x0 + 0.344 * d, y0 + d}, {x0 + d, y0}};
    gc->StrokeLines(3, points);
    // Without this the next shape drawn in the same context would get this cell's outline.
    gc->SetPen(wxNullPen);
}

qvWXTableCell_Cross::qvWXTableCell_Cross(const wxPoint2DDouble& cellSize)
    : qvWXTableCell(QV_WX_TABLE_CELL_CROSS, cellSize) {}

void qvWXTableCell_Cross::Render(const wxPoint2DDouble& pos, wxGraphicsContext* gc, double scale,
                                 bool rowHovered, bool selected, bool hovered, bool) {
    strokeWith(gc, qvWXTableMarkColor(rowHovered, selected, hovered), scale);
    // In a 24 by 24 cell at scale 1 the two diagonals run between 6 and 18.
    const double k = 6 * scale;
    gc->StrokeLine(pos.m_x + k, pos.m_y + k, pos.m_x + size.m_x - k, pos.m_y + size.m_y - k);
    gc->StrokeLine(pos.m_x + size.m_x - k, pos.m_y + k, pos.m_x + k, pos.m_y + size.m_y - k);
    gc->SetPen(wxNullPen);
}

qvWXTableCell_ButtonIcon::qvWXTableCell_ButtonIcon(const wxPoint2DDouble& cellSize,
                                                   std::shared_ptr<wxBitmap> cellBitmap, bool cellTint)
    : qvWXTableCell(QV_WX_TABLE_CELL_BUTTON_ICON, cellSize), bitmap(std::move(cellBitmap)), tint(cellTint) {}

void qvWXTableCell_ButtonIcon::Render(const wxPoint2DDouble& pos, wxGraphicsContext* gc, double,
                                      bool rowHovered, bool selected, bool hovered, bool) {
    // A column made without an icon has nothing to draw.
    if (!bitmap || !bitmap->IsOk()) {
        return;
    }
    // The bitmap is drawn at its own pixel size and scale is ignored, so it must arrive already
    // scaled, as SetButtonIconInfo makes it. A 16 pixel icon in a 28 pixel cell starts 6 in.
    const double w = bitmap->GetWidth();
    const double h = bitmap->GetHeight();
    const double x = pos.m_x + (size.m_x - w) * 0.5;
    const double y = pos.m_y + (size.m_y - h) * 0.5;
    if (!tint) {
        gc->DrawBitmap(*bitmap, x, y, w, h);
        return;
    }
    const QvWXColor colour = qvWXTableMarkColor(rowHovered, selected, hovered);
    // Recolours a converted copy, so the bitmap itself stays black and can be tinted differently
    // at the next paint. Only pixels that are exactly black change; the alpha channel is kept, and
    // with it any soft edges.
    wxImage image = bitmap->ConvertToImage();
    image.Replace(0, 0, 0, colour.Red(), colour.Green(), colour.Blue());
    gc->DrawBitmap(wxBitmap(image, -1, 1.0), x, y, w, h);
}
