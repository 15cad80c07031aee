#pragma once

#include <wx/panel.h>

class oltHost;
class qvPopup;
class wxBoxSizer;
class wxButton;
class wxDialog;
class wxRichTextCtrl;
class wxStaticBitmap;
class wxStaticText;
class wxTextUrlEvent;

// The About page: logo, version line and a read-only text with the product page, the credits and the
// maker's links. Standalone (inside pfHostDialog) it has an OK button.
class oltHostDialog : public wxPanel {
public:
    oltHostDialog(qvPopup* popup, wxWindow* parent, bool standalone, int id);
    ~oltHostDialog() override = default;

    void SetupAboutUI();
    void OnTextURL(wxTextUrlEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void oltButtonHoverEvent(wxMouseEvent& event);
    void oltButtonLeaveEvent(wxMouseEvent& event);
    void oltButtonPressedEvent(wxMouseEvent& event);
    void oltButtonBind(wxButton* button);

    bool standalone;
    wxWindow* parentWindow;
    wxDialog* dialog = nullptr;
    wxBoxSizer* mainSizer = nullptr;
    wxButton* okButton = nullptr;
    int border = 4;
    wxBoxSizer* buttonRow = nullptr;
    wxRichTextCtrl* richText = nullptr;
    wxStaticText* versionText = nullptr;
    wxStaticBitmap* logo = nullptr;
    qvPopup* popup;
    oltHost* host;

private:
    void WriteText();

    wxDECLARE_EVENT_TABLE();
};

// The standalone About dialog, shown modally and destroyed when it closes.
void pfHostDialog(oltHost* host, qvPopup* popup, wxWindow* parent, const wxPoint& pos, bool unused);
