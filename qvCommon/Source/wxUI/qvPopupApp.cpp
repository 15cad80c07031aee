/*
 * Logs the application's events and delivers opened files to the popup. Files that arrive before
 * SetPopup has registered a popup are collected in queuedFiles, and SetPopup hands them over.
 * filesMutex guards both the popup pointer and the queue during these steps.
 */
#include "wxUI/qvPopupApp.h"

#include "Utils/QvLogSite.h"
#include "wxUI/qvPopup.h"
#include "wxUI/qvWXUtils.h"

namespace {

// The application's lines carry the popup's source name, as its other lines do.
void logInfo(const qvUtf8String& message, const char* function) {
    QvLogSite("qvPopup", function).log(QV_LOG_INFO, message);
}

} // namespace

bool qvPopupApp::OnInit() {
    logInfo("qvPopupApp - OnInit", "OnInit");
    return wxAppConsoleBase::OnInit();
}

int qvPopupApp::OnExit() {
    logInfo("qvPopupApp - OnExit", "OnExit");
    return wxAppBase::OnExit();
}

void qvPopupApp::MacNewFile() {
    logInfo("qvPopupApp - MacNewFile", "MacNewFile");
}

void qvPopupApp::MacReopenApp() {
    logInfo("qvPopupApp - MacReopenApp", "MacReopenApp");
}

void qvPopupApp::MacOpenURL(const wxString& url) {
    logInfo(qvUtf8String("qvPopupApp - MacOpenUrl : ") + wxStringToQvUtf8String(url), "MacOpenURL");
}

void qvPopupApp::MacOpenFile(const wxString& file) {
    // A single file is wrapped in a list so that it takes the same locked path as several.
    logInfo(qvUtf8String("qvPopupApp - MacOpenFile : ") + wxStringToQvUtf8String(file), "MacOpenFile");
    wxArrayString files;
    files.Add(file);
    MacOpenFiles(files);
}

void qvPopupApp::MacOpenFiles(const wxArrayString& files) {
    logInfo("qvPopupApp - MacOpenFiles : ", "MacOpenFiles");
    for (const wxString& file : files) {
        logInfo(qvUtf8String("  - ") + wxStringToQvUtf8String(file), "MacOpenFiles");
    }
    // The lock covers both the test and the queueing, so SetPopup cannot slip in between and miss
    // files. The popup's OnMacOpenFiles runs with the lock held.
    filesMutex.lock("");
    if (popup != nullptr) {
        popup->OnMacOpenFiles(files);
    } else if (!queuedFiles.empty()) {
        for (const wxString& file : files) {
            queuedFiles.Add(file);
        }
    } else {
        queuedFiles = files;
    }
    filesMutex.unlock();
}

// newPopup must not be null. It receives the queue even when that is empty, so OnMacOpenFiles must
// accept an empty list.
void qvPopupApp::SetPopup(qvPopup* newPopup) {
    logInfo("qvPopupApp - SetPopup", "SetPopup");
    filesMutex.lock("");
    popup = newPopup;
    popup->OnMacOpenFiles(queuedFiles);
    filesMutex.unlock();
}
