/*
 * Arranges rows of a label or radio button beside a control, where single rows can be hidden
 * without leaving a gap. Show and ShowAll only set flags; nothing moves until Layout empties the
 * sizer and adds the shown rows again in list order. Layout and AddSpacerRow share the row and
 * column members as a cursor for the next free cell. The grid owns its items, and an item's
 * detached flag tells whether its parts are currently in the sizer.
 */
#include "wxUI/pfConditionalGrid.h"

#include "wxUI/pfLinePanel.h"

#include <wx/radiobut.h>
#include <wx/stattext.h>

pfConditionalGrid::pfConditionalGrid(wxWindow* owner, qvPopup*, wxColour colour, int top, int vgap, int hgap)
    : wxGridBagSizer(vgap, hgap), parent(owner), topSpacer(top), lineColour(colour) {}

pfConditionalGrid::~pfConditionalGrid() {
    // The rows come out first because Clear would delete nested control sizers along with the
    // sizer's entries. Reset follows last, since DetachRows still reads the items.
    DetachRows();
    Clear(false);
    Reset();
}

int pfConditionalGrid::AddItem(pfConditionalGridItem* item) {
    // Every item gets a line panel here, even if it never shows one. The grid takes ownership of
    // the item, and the returned index holds until Reset.
    item->line = new pfLinePanel(parent, this, 1, lineColour, true, false);
    items.push_back(item);
    return Count() - 1;
}

bool pfConditionalGrid::IsIndexOK(int index) const {
    return index >= 0 && index < Count();
}

pfConditionalGridItem* pfConditionalGrid::GetItem(int index) const {
    return IsIndexOK(index) ? items[static_cast<size_t>(index)] : nullptr;
}

wxWindow* pfConditionalGrid::GetFirstColumn(int index) const {
    const pfConditionalGridItem* item = GetItem(index);
    return item == nullptr ? nullptr : item->FirstColumn();
}

void pfConditionalGrid::Show(int index, bool shown) {
    if (pfConditionalGridItem* item = GetItem(index)) {
        item->shown = shown;
    }
}

void pfConditionalGrid::ShowAll(bool shown) {
    for (pfConditionalGridItem* item : items) {
        item->shown = shown;
    }
}

void pfConditionalGrid::Enable(int index, bool enable) {
    if (pfConditionalGridItem* item = GetItem(index)) {
        item->Enable(enable);
    }
}

void pfConditionalGrid::RadioSetValue(int index, bool value) {
    pfConditionalGridItem* item = GetItem(index);
    if (item != nullptr && item->radioButton != nullptr) {
        item->radioButton->SetValue(value);
    }
}

void pfConditionalGrid::Reset() {
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        delete *it;
    }
    items.clear();
}

void pfConditionalGrid::PositionReset() {
    column = row = 0;
}

void pfConditionalGrid::PositionIncrement() {
    if (++column == columns) {
        column = 0;
        ++row;
    }
}

wxGBPosition pfConditionalGrid::GetPosition() const {
    return wxGBPosition(static_cast<int>(row), static_cast<int>(column));
}

void pfConditionalGrid::DetachRows() {
    for (pfConditionalGridItem* item : items) {
        // Hidden rows were never added by the last Layout, so there is nothing to detach for them.
        if (item->detached) {
            continue;
        }
        Detach(item->FirstColumn());
        if (item->isSizer) {
            Detach(item->controlSizer);
        } else {
            Detach(item->control);
        }
        item->detached = true;
        if (item->line != nullptr) {
            Detach(item->line);
        }
    }
}

void pfConditionalGrid::DetachAll() {
    DetachRows();
    // Removes what is left, mainly the spacers; false keeps the windows alive for the next Layout.
    Clear(false);
}

void pfConditionalGrid::AddSpacerRow(int height) {
    // One spacer for each of the two cells, so the cursor ends at the start of the next row.
    for (int i = 0; i < 2; ++i) {
        wxGridBagSizer::Add(1, height, GetPosition());
        PositionIncrement();
    }
}

void pfConditionalGrid::Layout() {
    DetachAll();
    PositionReset();
    if (topSpacer > 0) {
        AddSpacerRow(topSpacer);
    }
    for (pfConditionalGridItem* item : items) {
        // Set for hidden rows too, so that the next DetachRows passes over them.
        item->detached = !item->shown;
        if (item->labelText != nullptr) {
            item->labelText->Show(item->shown);
        }
        if (item->radioButton != nullptr) {
            item->radioButton->Show(item->shown);
        }
        if (item->controlSizer != nullptr) {
            // A window outside the sizer would stay visible at its old place, so the parts of a
            // hidden row are hidden explicitly.
            item->controlSizer->ShowItems(item->shown);
        }
        if (item->control != nullptr) {
            item->control->Show(item->shown);
        }
        if (item->shown && item->lineEnabled && item->line != nullptr && item->showLine) {
            item->line->Show();
            wxGridBagSizer::Add(item->line, GetPosition(), wxGBSpan(1, 2), wxEXPAND | wxTOP, 16);
            // The line spans both columns, so the cursor moves down a whole row and column stays
            // 0. With a top spacer and a line on the first item, the spacer is in row 0, the line
            // in row 1 and the controls in row 2.
            ++row;
        } else if (item->line != nullptr) {
            item->line->Hide();
        }
        if (!item->shown) {
            continue;
        }
        if (item->spacer > 0) {
            AddSpacerRow(item->spacer);
        }
        // The flags decide which pointers are used: a shown radio row needs radioButton, any other
        // needs labelText, and isSizer chooses between controlSizer and control.
        if (item->isRadio) {
            wxGridBagSizer::Add(item->radioButton, GetPosition(), wxDefaultSpan, 0, 0);
        } else {
            wxGridBagSizer::Add(item->labelText, GetPosition(), wxDefaultSpan, wxTOP, 0);
        }
        PositionIncrement();
        if (item->isSizer) {
            wxGridBagSizer::Add(item->controlSizer, GetPosition(), wxDefaultSpan, item->flags, item->border);
        } else {
            wxGridBagSizer::Add(item->control, GetPosition(), wxDefaultSpan, item->flags, item->border);
        }
        PositionIncrement();
    }
    // The base class does the actual placing; without the qualifier this method would call itself
    // endlessly.
    wxGridBagSizer::Layout();
}
