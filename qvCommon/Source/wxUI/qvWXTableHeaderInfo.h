#pragma once

#include "wxUI/qvWXTableCell.h"

// A column of a qvWXTable: its title cell and the settings of its cells.
class qvWXTableHeaderInfo : public qvWXTableCell_Text {
public:
    qvWXTableHeaderInfo(const wxPoint2DDouble& cellSize, const wxFont& cellFont, int ui,
                        const qvWXTableCellType& cells, bool isLocked, bool separator);
    void Render(const wxPoint2DDouble& pos, wxGraphicsContext* gc, double scale, bool rowHovered,
                bool selected, bool hovered, bool pressed) override;

    void SetClickedCallback(std::function<void(int)>& callback) { clickedCallback = callback; }
    // A PNG that does not decode leaves the column without an icon.
    void SetButtonIconInfo(const unsigned char* pngData, unsigned long pngSize, double scale, bool tint);
    double GetColumnInternalWidth(double scale) const;

    qvWXTableCellType columnType;
    int uiIndex;
    bool locked;
    bool separatorAfter;
    std::function<void(int)> clickedCallback;
    std::shared_ptr<wxBitmap> icon;
    bool iconTint = false;
};
