/*
 * Defines the cell kinds a table line is built from, behind one base class with a virtual Render.
 * The base holds kind, size and click callback, and the subclasses add their content and decide
 * which state flags matter to them. Cells do not track the pointer or the selection: whoever draws
 * them passes that state in every time, so a change of state needs a repaint and no update of the
 * cell.
 */
#pragma once

#include "wxUI/QvWXColor.h"

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/geometry.h>

#include <cstdint>
#include <functional>
#include <memory>

class wxGraphicsContext;

// NONE is the kind of a default-constructed cell; it has no cell class of its own here.
enum qvWXTableCellType : int32_t {
    QV_WX_TABLE_CELL_NONE = 0,
    QV_WX_TABLE_CELL_TEXT = 1,
    QV_WX_TABLE_CELL_BUTTON_ICON = 2,
    QV_WX_TABLE_CELL_CROSS = 3,
    QV_WX_TABLE_CELL_BOOL = 4,
};

// One cell of a qvWXTable: its kind, its size (already scaled) and an optional click callback given
// the cell's line. The table owns the cells and chooses the state flags they are drawn with.
class qvWXTableCell {
public:
    qvWXTableCell() = default;
    qvWXTableCell(const qvWXTableCellType& cellType, const wxPoint2DDouble& cellSize);
    // Cells are kept and deleted through base pointers, so the destructor must be virtual for
    // strings, fonts and bitmaps in the subclasses to be released.
    virtual ~qvWXTableCell() = default;

    // pos is the cell's top left corner. rowHovered concerns the whole line and hovered this cell
    // alone; a subclass may ignore flags, as the tick does with hovered and pressed.
    virtual void Render(const wxPoint2DDouble& pos, wxGraphicsContext* gc, double scale, bool rowHovered,
                        bool selected, bool hovered, bool pressed) = 0;

    const wxPoint2DDouble& GetSize() const { return size; }
    // Each cell has its own copy of the size, so resizing a column means calling this on the
    // header and on the cells below it.
    void SetWidth(double width) { size.m_x = width; }
    qvWXTableCellType GetType() const { return type; }
    void SetOnClickedCallback(std::function<void(int)>& callback) { onClicked = callback; }
    // May be empty, and calling an empty std::function throws, so test it first.
    const std::function<void(int)>& GetOnClicked() const { return onClicked; }

protected:
    qvWXTableCellType type = QV_WX_TABLE_CELL_NONE;
    wxPoint2DDouble size{0, 0};
    std::function<void(int)> onClicked;
};

class qvWXTableCell_Text : public qvWXTableCell {
public:
    qvWXTableCell_Text(const wxPoint2DDouble& cellSize, const wxFont& cellFont, bool rowHoverHighlight);
    void Render(const wxPoint2DDouble& pos, wxGraphicsContext* gc, double scale, bool rowHovered,
                bool selected, bool hovered, bool pressed) override;

    void SetFont(const wxFont& cellFont);
    void SetText(const wxString& cellText) { text = cellText; }
    const wxString& GetString() const { return text; }
    // Applies only while the cell is neither selected, pressed nor highlighted by hover; Render
    // uses the caption colours for those states.
    void SetTextColor(const QvWXColor& color) { textColor = color; }
    // The text as drawn in the available width: cut with ".." when it does not fit.
    wxString ShownText(wxGraphicsContext* gc, double scale) const;

protected:
    wxString text;
    QvWXColor textColor;
    wxFont font;
    // Column titles pass false here, so hovering their row does not light up all of them.
    bool rowHoverHighlight;
};

class qvWXTableCell_Bool : public qvWXTableCell {
public:
    qvWXTableCell_Bool(const wxPoint2DDouble& cellSize, bool initial);
    void Render(const wxPoint2DDouble& pos, wxGraphicsContext* gc, double scale, bool rowHovered,
                bool selected, bool hovered, bool pressed) override;
    bool GetBool() const { return value; }
    void SetBool(bool newValue) { value = newValue; }

private:
    bool value;
};

class qvWXTableCell_Cross : public qvWXTableCell {
public:
    explicit qvWXTableCell_Cross(const wxPoint2DDouble& cellSize);
    void Render(const wxPoint2DDouble& pos, wxGraphicsContext* gc, double scale, bool rowHovered,
                bool selected, bool hovered, bool pressed) override;
};

class qvWXTableCell_ButtonIcon : public qvWXTableCell {
public:
    qvWXTableCell_ButtonIcon(const wxPoint2DDouble& cellSize, std::shared_ptr<wxBitmap> cellBitmap,
                             bool cellTint);
    void Render(const wxPoint2DDouble& pos, wxGraphicsContext* gc, double scale, bool rowHovered,
                bool selected, bool hovered, bool pressed) override;

private:
    // Shared ownership keeps the bitmap alive for this cell even after the column's icon has been
    // replaced.
    std::shared_ptr<wxBitmap> bitmap;
    bool tint;
};

// The colour a cross or tinted icon cell takes in its state.
QvWXColor qvWXTableMarkColor(bool rowHovered, bool selected, bool hovered);
