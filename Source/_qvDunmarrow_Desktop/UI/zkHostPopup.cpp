/*
 * Builds the settings page in code and turns its check boxes into edits of the debug options. The
 * constructor copies the current options into shownOptions and fills the boxes from that copy. On
 * OK, CheckClosing asks Edits for the boxes that differ from the copy and passes only those to the
 * options store; a failed save vetoes the closing. The button handlers work on the live options
 * and the logger instead, independent of what is ticked but not yet saved.
 */
#include "UI/zkHostPopup.h"

#include "Adobe/zkHost.h"
#include "BRAW_Debug_Options.h"
#include "FileSystem/qvFileSystem.h"
#include "UI/DIALOG_WRAPTEXT.h"
#include "Utils/qvLogging.h"
#include "dmCheckInstall.h"
#include "wxUI/oltHostDialog.h"
#include "wxUI/qvWXButton.h"
#include "wxUI/qvWXCheckbox.h"
#include "wxUI/qvWXUtils.h"

#include <wx/generic/msgdlgg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/webview.h>

namespace {

// The constructor copies these entries by position, so their number must match its loop over four
// tabs. Entry 0 is the one tab that is not shown.
const TabsDesc zkTabsDesc[4] = {
    {"   ", false, ""},
    {"Settings", true, ""},
    {"User Guide", true, ""},
    {"About Dunmarrow", true, ""},
};

const char* const kLogsOffWarning = "WARNING - Logs are not activated and you hit this button. The normal "
                                    "behavior should be to activate logs, "
                                    "reproduce your issue, and then click on this button !";

// GTK's own message box leaves its window untitled when the caption is wxWidgets' default ("Message");
// the generic one always shows its caption.
void showMessageBox(const wxString& text, const wxString& caption, long style, wxWindow* parent) {
    // ShowModal blocks until the user answers, so code after a call to this helper runs once the
    // box is gone.
    wxGenericMessageDialog box(parent, text, caption, style);
    box.ShowModal();
}

void reveal(const qvUtf8String& path) {
    if (path.Size() != 0) {
        qvFileSystem::openFileOrFolder(path, false, true, true);
    }
}

} // namespace

zkHostPopup::zkHostPopup(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size,
                         zkHost* zk, long style, TABS_ID firstTab)
    : qvPopup(parent, title, pos, size, zk, style) {
    colorManagerStyle = true;
    initialTab = firstTab;
    // The tab descriptions and the first tab are set before Setup() runs; the pages are put into
    // the sizer after it, in tab order. The web view alone may be null and is then left out.
    for (int i = 0; i < 4; ++i) {
        tabsDesc[i].label = zkTabsDesc[i].text;
        tabsDesc[i].shown = zkTabsDesc[i].shown;
    }
    downloadChangelog = false;
    Setup();

    pagesSizer->Add(tab0Panel, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 0);
    pagesSizer->Add(tab1Panel, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 0);
    if (webView != nullptr) {
        pagesSizer->Add(webView, 1, wxEXPAND | wxLEFT | wxRIGHT, -15);
    }
    pagesSizer->Add(aboutPanel, 1, wxEXPAND | wxTOP, 8);

    // Two columns with as many rows as needed. Cells fill from left to right, so every row must
    // add exactly two items, a label and its control; that is why the spacers come in pairs. A
    // single extra item would shift all later labels into the control column. Windows belong to
    // their parent panel and sizers to the panel or sizer that holds them, so nothing here is
    // deleted by hand.
    settingsGrid = new wxFlexGridSizer(0, 2, 16, 16);
    tab1Panel->SetSizer(settingsGrid);
    settingsGrid->AddSpacer(0);
    settingsGrid->AddSpacer(0);

    // This is a copy, so a change made to the live options while the window is open is not
    // mistaken for an edit by the user.
    shownOptions = *BRAWDebugOptions::getDebugOptions();
    AddLabel(10000, "Debug");
    wxBoxSizer* debugRow = new wxBoxSizer(wxHORIZONTAL);
    // Any level below 5 shows as ticked; 5 is the level that OnLogsButtonClick treats as logs
    // being off.
    AddCheckboxRow(debugLogsCheckbox, debugRow, "Write debug logs", shownOptions.loggingLevel < 5, 0);
    debugRow->AddSpacer(512);
    logsButton =
        new qvWXButton(tab1Panel, 10002, "Open Logs folder", wxDefaultPosition, wxDefaultSize, 0, "button");
    AddComponent(logsButton);
    debugRow->Add(logsButton, 1, wxALL, 0);
    Bind(wxEVT_BUTTON, &zkHostPopup::OnLogsButtonClick, this, 10002);
    settingsGrid->Add(debugRow, 1, wxEXPAND | wxALL, 0);

    AddOptionRow(10006, "Update", autoUpdateCheckbox,
                 "Premiere Pro : Disable Auto-Update when opening Dunmarrow Panel",
                 shownOptions.disableAutoUpdate);
    AddOptionRow(10008, "Bypass Disk Size Security", diskSecurityCheckbox,
                 "Premiere Pro : Bypass Available Disk Space Security in Dunmarrow Panel",
                 shownOptions.bypassDiskSecurity);

    settingsGrid->AddSpacer(64);
    settingsGrid->AddSpacer(64);
    settingsGrid->AddSpacer(0);
    settingsGrid->AddSpacer(0);
    // Column index 1, the controls, takes all the spare width, while the labels keep their own.
    settingsGrid->AddGrowableCol(1, 1);

    SetupFinish(true);
    Layout();
    Fit();
    // Taken after Fit(), so the user cannot shrink the window below the size its contents need.
    SetMinSize(GetSize());
}

void zkHostPopup::AddLabel(int id, const wxString& text) {
    currentControl = new wxStaticText(tab1Panel, id, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    SetBGFG_(currentControl);
    AddComponent(currentControl);
    settingsGrid->Add(currentControl, 0, 0, 0);
}

void zkHostPopup::AddOptionRow(int labelId, const wxString& label, qvWXCheckbox*& member, const char* text,
                               bool value) {
    AddLabel(labelId, label);
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    AddCheckboxRow(member, column, text, value, 1);
    settingsGrid->Add(column, 1, wxEXPAND | wxALL, 0);
}

// Stores the new check box through member, which is how the caller's field gets set for Edits() to
// read later. The visible text is a separate label beside the box. The row joins receiver with the
// given proportion, where 0 keeps its natural size along the receiver's direction and 1 lets it
// share the spare space.
void zkHostPopup::AddCheckboxRow(qvWXCheckbox*& member, wxBoxSizer* receiver, const char* text, bool value,
                                 int proportion) {
    // A null text gives an empty caption.
    const wxString caption = text == nullptr ? wxString() : wxString::FromUTF8(text);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    member = new qvWXCheckbox(tab1Panel, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "button");
    member->SetValue(value);
    row->Add(member, 0, wxALIGN_CENTER_VERTICAL, 0);
    row->AddSpacer(10);
    wxStaticText* label =
        new wxStaticText(tab1Panel, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    SetBGFG(label);
    row->Add(label, 0, wxALIGN_CENTER_VERTICAL, 0);
    receiver->Add(row, proportion, wxEXPAND | wxTOP, 0);
}

// OK saves here, before the window closes, so that a save that fails keeps the window open.
bool zkHostPopup::CheckClosing(bool fromButton, bool ok) {
    // Cleared on each attempt, so it is true only when this very call has saved something. Cancel,
    // the close box and an OK without edits all let the window close with it false.
    optionsChanged = false;
    if (!fromButton || !ok) {
        return true;
    }
    const std::vector<BRAWDebugOptions::Change> edits = Edits();
    if (edits.empty()) {
        return true;
    }
    // The setters run on the options object handed in here, not on shownOptions, so whatever the
    // user left alone keeps the value that object holds.
    const QvResult saved = BRAWDebugOptions::updateDebugOptions([&edits](BRAWDebugOptions& options) {
        for (const BRAWDebugOptions::Change& edit : edits) {
            edit(options);
        }
    });
    if (saved.isError) {
        ReportNotSaved(saved.messageText());
        return false;
    }
    QV_LOG(QV_LOG_INFO, "Options saved");
    optionsChanged = true;
    return true;
}

std::vector<BRAWDebugOptions::Change> zkHostPopup::Edits() const {
    std::vector<BRAWDebugOptions::Change> edits;
    const QV_LOG_LVL level = EditedLoggingLevel();
    if (level != shownOptions.loggingLevel) {
        // Each setter captures the value, not the control, so it does not read the window when it
        // runs.
        edits.push_back([level](BRAWDebugOptions& options) { options.loggingLevel = level; });
    }
    if (autoUpdateCheckbox != nullptr && autoUpdateCheckbox->GetValue() != shownOptions.disableAutoUpdate) {
        const bool disabled = autoUpdateCheckbox->GetValue();
        edits.push_back([disabled](BRAWDebugOptions& options) { options.disableAutoUpdate = disabled; });
    }
    if (diskSecurityCheckbox != nullptr &&
        diskSecurityCheckbox->GetValue() != shownOptions.bypassDiskSecurity) {
        const bool bypass = diskSecurityCheckbox->GetValue();
        edits.push_back([bypass](BRAWDebugOptions& options) { options.bypassDiskSecurity = bypass; });
    }
    return edits;
}

// A ticked box asks for at least INFO and keeps a finer level; an empty one turns logging off.
QV_LOG_LVL zkHostPopup::EditedLoggingLevel() const {
    // Smaller values log more. With the box ticked, a level above QV_LOG_INFO comes down to
    // QV_LOG_INFO and a smaller one stays. With it empty, anything up to QV_LOG_ERR becomes
    // QV_LOG_DESACTIVATED, while a level already beyond that is returned as it is, so an untouched
    // empty box produces no edit.
    const QV_LOG_LVL shown = shownOptions.loggingLevel;
    if (debugLogsCheckbox->GetValue()) {
        return shown > QV_LOG_INFO ? QV_LOG_INFO : shown;
    }
    return shown <= QV_LOG_ERR ? QV_LOG_DESACTIVATED : shown;
}

void zkHostPopup::ReportNotSaved(const std::string& reason) {
    QV_LOG(QV_LOG_ERR, "Options not saved - " << reason);
    showMessageBox(wxString::FromUTF8("The options could not be saved.\n\n" + reason), "Options not saved",
                   wxOK | wxCENTRE | wxICON_ERROR, this);
}

void zkHostPopup::OnLogsButtonClick(wxCommandEvent&) {
    // The live options decide, so ticking the box without pressing OK still counts as logs off. In
    // that case the user gets the warning and then the plain log folder; otherwise the logs are
    // packed and the resulting archive is shown.
    if (BRAWDebugOptions::getDebugOptions()->loggingLevel == 5) {
        showMessageBox(kLogsOffWarning, "Message", wxOK | wxCENTRE, nullptr);
        qvUtf8String folder;
        g_logger.getFinalLogFolder(folder);
        reveal(folder);
        return;
    }
    reveal(g_logger.exportZipLogs());
}

void zkHostPopup::OnInstallDiagnosticButtonClick(wxCommandEvent&) {
    QV_LOG_LVL level = QV_LOG_INFO;
    qvUtf8String diagnostic;
    qvUtf8String log;
    dmCheckInstall::checkInstallFolder(level, diagnostic, log);
    wxString title = "Result : ";
    if (level == QV_LOG_ERR) {
        title += "Installation Error";
    } else if (level == QV_LOG_WARN) {
        title += "Some warning have been detected in the installation";
    } else if (level == QV_LOG_INFO) {
        title += "No problem detected with installation";
    }
    (new DIALOG_WRAPTEXT(this, title))->displayInstallDiagnostic(qvUtf8StringToWxString(diagnostic));
}

bool zkHostPopup::isLoggingChecked() const {
    // The box as it stands now, whether or not it has been saved.
    return debugLogsCheckbox->GetValue();
}

QV_APP_ENUM zkHostPopup::fromOQNHostToZkAppEnum(OQN_HOST host) {
    // Host 2, for example, gives QV_APP_PREMIERE_PRO; anything outside 1 to 4 gives
    // QV_APP_UNKNOWN.
    switch (host) {
    case 1:
        return QV_APP_AFTER_EFFECTS;
    case 2:
        return QV_APP_PREMIERE_PRO;
    case 3:
        return QV_APP_MEDIA_ENCODER;
    case 4:
        return QV_APP_DESKTOP;
    default:
        return QV_APP_UNKNOWN;
    }
}
