#pragma once

#include <wx/object.h>
#include <wx/string.h>

class pfLinePanel;
class qvPopup;
class wxRadioButton;
class wxSizer;
class wxStaticText;
class wxWindow;

// One row of a pfConditionalGrid: a label or radio button, then a window or a sizer of windows.
// The row owns its sizer (which the grid detaches whenever it lays out) but not the windows.
class pfConditionalGridItem : public wxObject {
public:
    pfConditionalGridItem(const wxString& label, wxWindow* control, wxWindow* parent, qvPopup* popup,
                          bool isRadio, int flags, int border, int spacer, int id, bool showLine);
    pfConditionalGridItem(const wxString& label, wxSizer* controlSizer, wxWindow* parent, qvPopup* popup,
                          bool isRadio, int flags, int border, int spacer, int id, bool showLine);
    ~pfConditionalGridItem() override;

    void SetInfos(const wxString& label, wxWindow* parent, qvPopup* popup, bool isRadio, int flags,
                  int border, int spacer, int id, bool showLine);
    // Enables the second column (each direct window of a sizer); the first column stays as it is.
    void Enable(bool enable);
    wxWindow* FirstColumn() const;

    wxString label;
    bool shown = true;
    bool detached = true;
    wxWindow* control = nullptr;
    wxSizer* controlSizer = nullptr;
    wxWindow* parent = nullptr;
    pfLinePanel* line = nullptr;
    bool showLine = false;
    bool isSizer = false;
    int flags = 0;
    int border = 0;
    int spacer = 0;
    bool lineEnabled = true;
    bool isRadio = false;
    wxRadioButton* radioButton = nullptr;
    wxStaticText* labelText = nullptr;
};
