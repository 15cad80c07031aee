#pragma once

#include "Utils/qvMutex.h"

#include <wx/app.h>
#include <wx/arrstr.h>

class qvPopup;

// The process's wxApp, created by wxWidgets' start-up when the GUI is opened. Files opened through
// the application go to the registered popup, or wait in a queue until one is registered.
class qvPopupApp : public wxApp {
public:
    ~qvPopupApp() override = default;

    bool OnInit() override;
    int OnExit() override;
    // The macOS application events; plain methods on this platform.
    virtual void MacOpenFiles(const wxArrayString& files);
    virtual void MacOpenFile(const wxString& file);
    virtual void MacOpenURL(const wxString& url);
    virtual void MacNewFile();
    virtual void MacReopenApp();
    virtual void SetPopup(qvPopup* newPopup);

    const wxArrayString& GetQueuedFiles() const { return queuedFiles; }

private:
    qvPopup* popup = nullptr;
    qvMutex filesMutex{""};
    wxArrayString queuedFiles;
};

wxDECLARE_APP(qvPopupApp);
