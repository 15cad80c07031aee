#pragma once

#include "wxUI/pfConditionalGridItem.h"

#include <wx/colour.h>
#include <wx/gbsizer.h>

#include <vector>

// A two-column form whose rows can be hidden and shown without leaving gaps: every Layout removes all
// rows from the sizer and adds back the shown ones, packed from the top. The grid owns its rows.
class pfConditionalGrid : public wxGridBagSizer {
public:
    pfConditionalGrid(wxWindow* parent, qvPopup* popup, wxColour lineColour, int topSpacer, int vgap,
                      int hgap);
    ~pfConditionalGrid() override;

    int AddItem(pfConditionalGridItem* item);
    pfConditionalGridItem* GetItem(int index) const;
    bool IsIndexOK(int index) const;
    int Count() const { return static_cast<int>(items.size()); }
    wxWindow* GetFirstColumn(int index) const;
    void Show(int index, bool shown);
    void ShowAll(bool shown);
    void Enable(int index, bool enable);
    void RadioSetValue(int index, bool value);
    // Forgets every row and deletes it; the rows' windows stay with their parent.
    void Reset();
    void PositionReset();
    void PositionIncrement();
    wxGBPosition GetPosition() const;
    void DetachAll();
    void Layout() override;

    wxWindow* parent;
    size_t columns = 2;
    size_t column = 0;
    size_t row = 0;
    int topSpacer;
    wxColour lineColour;
    std::vector<pfConditionalGridItem*> items;

private:
    void DetachRows();
    void AddSpacerRow(int height);
};
