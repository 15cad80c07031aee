#pragma once

#include "Adobe/QV_APP_ENUM.h"
#include "Adobe/oltHost.h"
#include "UI/TABS_ID.h"
#include "wxUI/qvPopup.h"

class qvWXButton;
class qvWXCheckbox;
class wxFlexGridSizer;
class zkHost;

// The settings window: debug logs with the logs-folder button, the panel's auto-update and disk-space
// options, the user guide and the About page. OK writes the changed options to the options file.
class zkHostPopup : public qvPopup {
public:
    zkHostPopup(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size, zkHost* host,
                long style, TABS_ID firstTab);

    void BeforeClosing(bool fromButton, bool ok) override;
    void NewVersionFoundOnline(unsigned long buildNumber) override {}
    void OnLogsButtonClick(wxCommandEvent& event);
    void OnInstallDiagnosticButtonClick(wxCommandEvent& event);
    bool isLoggingChecked() const;
    static QV_APP_ENUM fromOQNHostToZkAppEnum(OQN_HOST host);

    bool optionsChanged = false;
    wxFlexGridSizer* settingsGrid = nullptr;
    qvWXCheckbox* debugLogsCheckbox = nullptr;
    qvWXButton* logsButton = nullptr;
    qvWXCheckbox* autoUpdateCheckbox = nullptr;
    qvWXCheckbox* diskSecurityCheckbox = nullptr;

private:
    void AddLabel(int id, const wxString& text);
    // A labelled grid row holding one check-box row.
    void AddOptionRow(int labelId, const wxString& label, qvWXCheckbox*& member, const char* text,
                      bool value);
    void AddCheckboxRow(qvWXCheckbox*& member, wxBoxSizer* receiver, const char* text, bool value,
                        int proportion);
};
