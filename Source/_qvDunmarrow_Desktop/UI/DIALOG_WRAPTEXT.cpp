/*
 * Shows a text in a dialog that takes its size from the text: a temporary label measures it, and a
 * read-only text control a little larger is then laid out by textSizer.
 */
#include "UI/DIALOG_WRAPTEXT.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>

DIALOG_WRAPTEXT::DIALOG_WRAPTEXT(wxWindow* parent, const wxString& title) {
    Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER | wxFRAME_TOOL_WINDOW, "dialog");
    textSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(textSizer);
    Bind(wxEVT_SIZE, &DIALOG_WRAPTEXT::onResize, this);
}

void DIALOG_WRAPTEXT::displayInstallDiagnostic(const wxString& text) {
    // Created only to be measured; a label of 300 by 80 gives a control of 310 by 90.
    wxStaticText* measure =
        new wxStaticText(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    const wxSize measured = measure->GetSize();
    wxTextCtrl* shown = new wxTextCtrl(
        this, wxID_ANY, text, wxDefaultPosition, wxSize(measured.x + 10, measured.y + 10),
        wxTE_MULTILINE | wxTE_READONLY | wxTE_NO_VSCROLL | wxTE_AUTO_URL | wxTE_CHARWRAP | wxBORDER_NONE,
        wxDefaultValidator, "text");
    measure->Destroy();
    textSizer->Add(shown, 1, wxEXPAND | wxALL, 5);
    Fit();
    ShowModal();
    // The dialog must have been created with new, and the caller must not use it afterwards.
    Destroy();
}

void DIALOG_WRAPTEXT::onResize(wxSizeEvent& event) {
    Layout();
    event.Skip();
}
