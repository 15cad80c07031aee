/*
 * Runs one download and archive lookup on a joinable worker thread and answers through an event
 * queued to the handler. Entry drives the steps; during the transfer curl calls back into
 * writeBody and checkStop, which share a Download on DownloadFile's stack. Stop requests are
 * polled in the transfer and between later steps, and a stopped thread queues no event. The
 * handler must outlive the thread, and whoever created the thread has to wait for it and free it.
 */
#include "wxUI/MyThread.h"

#include <curl/curl.h>

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

wxDEFINE_EVENT(ID_DOWNLOADTHREAD_UPDATE, wxCommandEvent);
wxDEFINE_EVENT(ID_DOWNLOADTHREAD_END, wxCommandEvent);

namespace {

struct Download {
    FILE* file = nullptr;
    size_t written = 0;
    bool tooLarge = false;
    MyThread* thread = nullptr;
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
    Download* download = static_cast<Download*>(user);
    const size_t bytes = size * count;
    // The size is checked before writing, so the file never grows past the limit. Returning 0 for
    // a non-empty block makes curl abort with a write error; tooLarge remembers the real cause.
    if (download->written + bytes > MyThread::kMaxArchiveBytes) {
        download->tooLarge = true;
        return 0;
    }
    download->written += bytes;
    return std::fwrite(data, 1, bytes, download->file);
}

// A stop request ends the transfer at once instead of after the timeout.
int checkStop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Download*>(user)->thread->TestDestroy() ? 1 : 0;
}

} // namespace

MyThread::MyThread(wxEvtHandler* target, wxString entryName, wxString url, wxString targetFolder,
                   wxString name)
    : wxThread(wxTHREAD_JOINABLE), handler(target), zipUrl(url), textEntryName(entryName),
      folder(targetFolder), zipName(name) {}

bool MyThread::IsAlive() {
    // TestDestroy may be called only from the running thread itself, so this belongs to code under
    // Entry. It hides wxThread::IsAlive, which answers a different question.
    return !TestDestroy() && handler != nullptr;
}

bool MyThread::DownloadFile(wxString url, wxString path, unsigned char*, unsigned long, long long&,
                            bool& started, wxString& error, bool& inMemory, wxString& filePath,
                            bool& success) {
    started = true;
    error.clear();
    inMemory = false;
    filePath = path;
    success = false;
    if (wxFileExists(path)) {
        wxRemoveFile(path);
    }
    Download download;
    download.thread = this;
    download.file = std::fopen(path.utf8_str(), "wb");
    if (download.file == nullptr) {
        error = "cannot write " + path;
        return success;
    }
    CURL* curl = curl_easy_init();
    char curlError[CURL_ERROR_SIZE] = {0};
    // Stays in place when curl_easy_init fails, so that case is reported like any other curl
    // error.
    CURLcode code = CURLE_FAILED_INIT;
    if (curl != nullptr) {
        // curl copies string options, so the temporary UTF-8 buffer may vanish after this
        // statement.
        curl_easy_setopt(curl, CURLOPT_URL, static_cast<const char*>(url.utf8_str()));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &download);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkStop);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &download);
        // Progress reporting is off by default, and without this line curl would never call
        // checkStop.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        // Turns HTTP statuses of 400 and above into errors; otherwise a server's error page would
        // be saved as the archive.
        curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // Keeps curl from using signals for its timeouts, which is not suitable in a program with
        // several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, totalTimeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
        code = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
    }
    // fclose writes out what is still buffered, so a full disk may show up only here.
    const bool closed = std::fclose(download.file) == 0;
    // Tested first because an oversized archive also leaves a curl write error in code, whose text
    // would hide the reason.
    if (download.tooLarge) {
        error = wxString::Format("the archive is larger than %zu bytes", kMaxArchiveBytes);
    } else if (code != CURLE_OK) {
        error = wxString::FromUTF8(curlError[0] != '\0' ? curlError : curl_easy_strerror(code));
    } else if (!closed) {
        error = "cannot write " + path;
    }
    success = error.empty();
    return success;
}

unsigned long MyThread::ParseBuildNumber(const std::string& text) {
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) {
        ++start;
    }
    // strtoul would accept a sign, so a digit is demanded first: " 316 beta" gives 316, "-5" gives
    // 0.
    if (start == text.size() || !std::isdigit(static_cast<unsigned char>(text[start]))) {
        return 0;
    }
    // strtoul does not clear errno on success, so an old ERANGE would make a good number read as
    // 0.
    errno = 0;
    const unsigned long value = std::strtoul(text.c_str() + start, nullptr, 10);
    return errno == ERANGE ? 0 : value;
}

unsigned long MyThread::ReadBuildNumber(const wxString& path) {
    wxLogNull silence;
    wxFileInputStream file(path);
    if (!file.IsOk()) {
        return 0;
    }
    wxZipInputStream zip(file, wxConvLocal);
    std::unique_ptr<wxZipEntry> entry;
    // Each entry returned by GetNextEntry belongs to the caller; reset stores it and frees the one
    // before.
    while (IsAlive() && (entry.reset(zip.GetNextEntry()), entry != nullptr)) {
        if (entry->IsDir() || entry->GetName(wxPATH_NATIVE) != textEntryName) {
            continue;
        }
        if (!zip.OpenEntry(*entry) || !zip.CanRead()) {
            return 0;
        }
        char text[kMaxEntryBytes + 1] = {0};
        zip.Read(text, kMaxEntryBytes);
        return ParseBuildNumber(std::string(text, zip.LastRead()));
    }
    return 0;
}

wxThread::ExitCode MyThread::Entry() {
    // The parts are joined without a separator, so folder must already end with one.
    const wxString path = folder + zipName;
    long long received = 0;
    bool started = false;
    bool inMemory = false;
    bool success = false;
    wxString error;
    wxString filePath;
    DownloadFile(zipUrl, path, nullptr, 0, received, started, error, inMemory, filePath, success);
    unsigned long buildNumber = 0;
    if (IsAlive() && success && wxFileExists(path)) {
        buildNumber = ReadBuildNumber(path);
    }
    // Also removes the partial file of a failed or stopped download, and does so before the event
    // tells the handler that the work is over.
    if (wxFileExists(path)) {
        wxRemoveFile(path);
    }
    if (IsAlive()) {
        wxCommandEvent* ended = new wxCommandEvent(ID_DOWNLOADTHREAD_END, 0);
        // An archive without a readable number still counts as success and sends 0, so a failure
        // is recognised by the non-empty string.
        if (success) {
            ended->SetInt(static_cast<int>(static_cast<uint32_t>(buildNumber)));
        } else {
            ended->SetString(wxString::Format("Unable to download %s :\n%s", zipUrl, error));
        }
        wxQueueEvent(handler, ended);
    }
    return nullptr;
}
