#pragma once

#include <wx/dialog.h>
#include <wx/sizer.h>

// A dialog that shows a read-only text, sized to the text.
class DIALOG_WRAPTEXT : public wxDialog {
public:
    DIALOG_WRAPTEXT(wxWindow* parent, const wxString& title);

    // Shows the text modally, then destroys the dialog.
    void displayInstallDiagnostic(const wxString& text);
    void onResize(wxSizeEvent& event);

    wxBoxSizer* textSizer = nullptr;
};
