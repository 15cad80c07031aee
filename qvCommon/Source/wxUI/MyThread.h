#pragma once

#include <wx/event.h>
#include <wx/string.h>
#include <wx/thread.h>

// The popup's changelog download: fetches the archive, reads the build number from one text entry,
// deletes the archive and queues ID_DOWNLOADTHREAD_END (int: the build number, string: the failure).
class MyThread : public wxThread {
public:
    static constexpr long kConnectTimeoutSeconds = 10;
    static constexpr long kTotalTimeoutSeconds = 30;
    static constexpr size_t kMaxArchiveBytes = 1024 * 1024;
    static constexpr size_t kMaxEntryBytes = 64;

    MyThread(wxEvtHandler* handler, wxString textEntryName, wxString zipUrl, wxString folder,
             wxString zipName);

    // Downloads url into the file path; false with error set when the server, the network or the
    // file failed. buffer, bufferSize and received are not used.
    bool DownloadFile(wxString url, wxString path, unsigned char* buffer, unsigned long bufferSize,
                      long long& received, bool& started, wxString& error, bool& inMemory, wxString& filePath,
                      bool& success);
    bool IsAlive();
    void UpdateGauge(int value) {}

    // The build number at the start of an entry's text: leading white space allowed, anything after
    // the digits ignored; 0 when there is no number or it overflows.
    static unsigned long ParseBuildNumber(const std::string& text);

    wxEvtHandler* handler;
    wxString zipUrl;
    wxString textEntryName;
    wxString folder;
    wxString zipName;
    long connectTimeoutSeconds = kConnectTimeoutSeconds;
    long totalTimeoutSeconds = kTotalTimeoutSeconds;

protected:
    ExitCode Entry() override;

private:
    unsigned long ReadBuildNumber(const wxString& path);
};

wxDECLARE_EVENT(ID_DOWNLOADTHREAD_UPDATE, wxCommandEvent);
wxDECLARE_EVENT(ID_DOWNLOADTHREAD_END, wxCommandEvent);
