/*
 * Builds the first column of a form row and switches its second column on or off. Both
 * constructors store their window or sizer, then hand the rest to SetInfos, which creates the
 * label or radio button. isSizer and isRadio, set along the way, decide which pointers Enable and
 * FirstColumn use.
 */
#include "wxUI/pfConditionalGridItem.h"

#include "wxUI/qvPopup.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

pfConditionalGridItem::pfConditionalGridItem(const wxString& text, wxWindow* window, wxWindow* owner,
                                             qvPopup* popup, bool radio, int itemFlags, int itemBorder,
                                             int space, int id, bool withLine)
    : control(window) {
    SetInfos(text, owner, popup, radio, itemFlags, itemBorder, space, id, withLine);
}

pfConditionalGridItem::pfConditionalGridItem(const wxString& text, wxSizer* sizer, wxWindow* owner,
                                             qvPopup* popup, bool radio, int itemFlags, int itemBorder,
                                             int space, int id, bool withLine)
    : controlSizer(sizer), isSizer(true) {
    SetInfos(text, owner, popup, radio, itemFlags, itemBorder, space, id, withLine);
}

// A row built on a window has a null controlSizer, which delete accepts. A sizer must already be
// detached from the grid, because a wxSizer deletes the sizers it still holds.
pfConditionalGridItem::~pfConditionalGridItem() {
    delete controlSizer;
}

void pfConditionalGridItem::SetInfos(const wxString& text, wxWindow* owner, qvPopup* popup, bool radio,
                                     int itemFlags, int itemBorder, int space, int id, bool withLine) {
    label = text;
    flags = itemFlags;
    border = itemBorder;
    spacer = space;
    parent = owner;
    isRadio = radio;
    showLine = withLine;
    if (isRadio) {
        radioButton = new wxRadioButton(parent, id, label, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE,
                                        wxDefaultValidator, "radioButton");
    } else {
        labelText = new wxStaticText(parent, id, label, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    }
    // FirstColumn picks by isRadio, so the widget must exist before this call.
    popup->SetBGFG_(FirstColumn());
}

wxWindow* pfConditionalGridItem::FirstColumn() const {
    if (isRadio) {
        return radioButton;
    }
    return labelText;
}

void pfConditionalGridItem::Enable(bool enable) {
    if (!isSizer) {
        if (control != nullptr) {
            control->Enable(enable);
        }
        return;
    }
    // Spacers and nested sizers are skipped, so windows inside a nested sizer keep their state.
    for (wxSizerItem* item : controlSizer->GetChildren()) {
        if (item->IsWindow()) {
            item->GetWindow()->Enable(enable);
        }
    }
}
