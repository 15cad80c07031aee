/*
 * Opens the settings window as a modal dialog and turns the outcome into an exit code.
 * zkHostOpenSettings checks for a display, starts wxWidgets, shows the window and shuts wxWidgets
 * down again; a failure before the window is shown is logged and written as a refusal.
 */
#include "UI/desktop_GUI.h"

#include "Adobe/zkHost.h"
#include "Command/commandOutcome.h"
#include "UI/dmToolkitFolders.h"
#include "UI/zkHostPopup.h"
#include "Utils/qvLogging.h"
#include "qvConfig/QvConfig.h"
#include "wxUI/qvWXStart.h"
#include "wxUI/qvWXUtils.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/socket.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Marks a window that never opened; DM_launchDunmarrowGUI turns it into exit code 1 and any other
// result into 0.
constexpr int kNotStarted = -1;

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty does not count as a display.
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

// A message for standard error as one line, ended.
std::string endedLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    // For a text of spaces only, the search gives npos, and adding 1 wraps to 0, so the whole text
    // is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text + '\n';
}

int reportNotOpened(const wxString& reason) {
    const qvUtf8String text =
        qvUtf8String("Settings window could not be opened: ") +
        (reason.empty() ? qvUtf8String("wxWidgets could not start") : wxStringToQvUtf8String(reason));
    QV_LOG(QV_LOG_ERR, text.Str());
    commandOutcome::writeRefusal(endedLine(text.Str()));
    return kNotStarted;
}

int showSettingsWindow(zkHost* host, TABS_ID firstTab, dmToolkitFolders& toolkitFolders) {
    wxSocketBase::Initialize();
    wxImage::AddHandler(new wxPNGHandler);
    // Otherwise wxWidgets could end the application when its last top-level window is deleted.
    wxTheApp->SetExitOnFrameDelete(false);
    host->UpdateColors();
    host->popupTitle = qvUtf8String(g_config.productName).ToWstring() + L" " +
                       g_config.productVersion.toWstring() + L" for Premiere Pro ";

    zkHostPopup* window =
        new zkHostPopup(nullptr, wxString(host->popupTitle), wxPoint(0, 0), wxDefaultSize, host,
                        wxCAPTION | wxSTAY_ON_TOP | wxCLOSE_BOX | wxRESIZE_BORDER, firstTab);
    // The web view has started its helper processes by now.
    toolkitFolders.restoreEnvironment();
    window->Move(32, 32);
    window->Show();
    const int result = window->ShowModal();
    // Deleted here so that the window is gone before the caller runs wxEnd.
    delete window;
    return result;
}

} // namespace

int DM_launchDunmarrowGUI(bool fromPanel) {
    const std::unique_ptr<zkHost> host =
        std::make_unique<zkHost>(QV_PLUGIN_UNKNOWN, fromPanel ? 2 : 4, false);
    QV_LOG(QV_LOG_INFO, "Launching GUI - From Panel : " << (fromPanel ? 1 : 0));
    return zkHostOpenSettings(host.get(), nullptr, 1) == kNotStarted ? 1 : 0;
}

int command_launchDunmarrowGUI_fromPProPanel(const std::vector<qvUtf8String>&) {
    return DM_launchDunmarrowGUI(true);
}

int zkHostOpenSettings(zkHost* host, void*, TABS_ID firstTab) {
    if (!hasDisplay()) {
        return reportNotOpened("no display");
    }
    dmToolkitFolders toolkitFolders;
    wxString failure;
    // A failed start is fatal only when there is no application object; if one exists, the window
    // is opened with it.
    if (!wxStart(false, false, true, host->skipAppOnInit, "Dunmarrow", "Tessivane", &failure) &&
        wxTheApp == nullptr) {
        return reportNotOpened(failure);
    }
    const int result = showSettingsWindow(host, firstTab, toolkitFolders);
    wxEnd();
    return result;
}
