#include "wxUI/qvWXStart.h"

#include "Utils/qvLogging.h"
#include "wxUI/qvWXUtils.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

namespace {

// Keeps what wxWidgets reports while it starts, to tell why it could not: the message alone, without
// the time stamp and level that wxWidgets puts before it.
class StartLog : public wxLog {
public:
    wxString text;

protected:
    void DoLogRecord(wxLogLevel, const wxString& msg, const wxLogRecordInfo&) override {
        if (text.empty()) {
            text = msg;
        }
    }
};

// wxWidgets' debug assertions would open a modal dialog: the product logs them instead.
void logAssertion(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    QV_LOG(QV_LOG_ERR, "wxWidgets assertion " << wxStringToQvUtf8String(cond).Str() << " failed in "
                                              << wxStringToQvUtf8String(func).Str() << " ("
                                              << wxStringToQvUtf8String(file).Str() << ":" << line
                                              << "): " << wxStringToQvUtf8String(msg).Str());
}

} // namespace

bool wxStart(bool force, bool restart, bool setAppInfo, bool skipOnInit, const char* appName,
             const char* vendorName, wxString* failure) {
    if (wxTheApp != nullptr && !force) {
        return false;
    }
    if (wxTheApp != nullptr && restart) {
        wxEnd();
    }
    // The sink catches what wxWidgets reports while it starts; on success wxWidgets deletes it itself.
    StartLog* startLog = new StartLog;
    wxLog* previous = wxLog::SetActiveTarget(startLog);
    int argc = 0;
    if (!wxEntryStart(argc, static_cast<wxChar**>(nullptr))) {
        if (failure != nullptr) {
            *failure = startLog->text;
        }
        wxLog::SetActiveTarget(previous);
        delete startLog;
        return false;
    }
    wxSetAssertHandler(logAssertion);
    if (wxTheApp != nullptr && setAppInfo) {
        if (!skipOnInit && !wxTheApp->CallOnInit()) {
            return true;
        }
        if (appName != nullptr) {
            wxTheApp->SetAppName(appName);
        }
        if (vendorName != nullptr) {
            wxTheApp->SetVendorName(vendorName);
        }
        wxStandardPaths::Get().UseAppInfo(wxStandardPaths::AppInfo_VendorName);
    }
    return true;
}

bool wxEnd() {
    if (wxTheApp == nullptr) {
        return true;
    }
    // Silences wxWidgets' log for the calling thread while it shuts down.
    const wxLogNull silence;
    wxTheApp->OnExit();
    wxEntryCleanup();
    return true;
}
