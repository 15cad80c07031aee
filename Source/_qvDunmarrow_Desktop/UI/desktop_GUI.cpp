#include "UI/desktop_GUI.h"

#include "Adobe/zkHost.h"
#include "UI/zkHostPopup.h"
#include "Utils/qvLogging.h"
#include "qvConfig/QvConfig.h"
#include "wxUI/qvWXStart.h"
#include "wxUI/qvWXUtils.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/socket.h>

#include <cstdlib>
#include <iostream>
#include <memory>

namespace {

constexpr int kNotStarted = -1;

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

int reportNotOpened(const wxString& reason) {
    const qvUtf8String text =
        qvUtf8String("Settings window could not be opened: ") +
        (reason.empty() ? qvUtf8String("wxWidgets could not start") : wxStringToQvUtf8String(reason));
    QV_LOG(QV_LOG_ERR, text.Str());
    std::cerr << text.Str() << std::flush;
    return kNotStarted;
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
    wxString failure;
    if (!wxStart(false, false, true, host->skipAppOnInit, "Dunmarrow", "Tessivane", &failure) &&
        wxTheApp == nullptr) {
        return reportNotOpened(failure);
    }
    wxSocketBase::Initialize();
    wxImage::AddHandler(new wxPNGHandler);
    wxTheApp->SetExitOnFrameDelete(false);
    host->UpdateColors();
    host->popupTitle = qvUtf8String(g_config.productName).ToWstring() + L" " +
                       g_config.productVersion.toWstring() + L" for Premiere Pro ";

    zkHostPopup* window =
        new zkHostPopup(nullptr, wxString(host->popupTitle), wxPoint(0, 0), wxDefaultSize, host,
                        wxCAPTION | wxSTAY_ON_TOP | wxCLOSE_BOX | wxRESIZE_BORDER, firstTab);
    window->Move(32, 32);
    window->Show();
    const int result = window->ShowModal();
    delete window;
    wxEnd();
    return result;
}
