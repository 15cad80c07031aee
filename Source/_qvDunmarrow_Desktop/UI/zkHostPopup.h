#pragma once

#include "Adobe/QV_APP_ENUM.h"
#include "Adobe/oltHost.h"
#include "BRAW_Debug_Options.h"
#include "UI/TABS_ID.h"
#include "wxUI/qvPopup.h"

#include <string>
#include <vector>

class qvWXButton;
class qvWXCheckbox;
class wxFlexGridSizer;
class zkHost;

// The settings window: debug logs with the logs-folder button, the panel's auto-update and disk-space
// options, the user guide and the About page. OK writes the options the user changed onto the options
// file as it is then; when that fails the user is told and the window stays open.
class zkHostPopup : public qvPopup {
public:
    zkHostPopup(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size, zkHost* host,
                long style, TABS_ID firstTab);

    bool CheckClosing(bool fromButton, bool ok) override;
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
    // The options as the window showed them when it opened.
    BRAWDebugOptions shownOptions;

private:
    // One setter for each option whose box the user changed, giving it the box's value.
    std::vector<BRAWDebugOptions::Change> Edits() const;
    QV_LOG_LVL EditedLoggingLevel() const;
    void ReportNotSaved(const std::string& reason);
    void AddLabel(int id, const wxString& text);
    // A labelled grid row holding one check-box row.
    void AddOptionRow(int labelId, const wxString& label, qvWXCheckbox*& member, const char* text,
                      bool value);
    void AddCheckboxRow(qvWXCheckbox*& member, wxBoxSizer* receiver, const char* text, bool value,
                        int proportion);
};
