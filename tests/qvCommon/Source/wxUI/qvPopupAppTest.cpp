/*
 * Calls the application object's macOS file handlers directly and checks where the files go.
 * Before a popup is registered they collect in a queue, and afterwards they go straight to the
 * popup. The application object is global, so its queue and popup carry over from one test to the
 * next. The logging test then looks for the trace of each handler in a log file.
 */
#include "wxUI/qvPopupApp.h"

#include "Utils/qvLogging.h"
#include "support/FileContent.h"
#include "support/GuiTestSupport.h"
#include "wxUI/qvPopup.h"

#include <gtest/gtest.h>

namespace {

class RecordingPopup : public qvPopup {
public:
    RecordingPopup() : qvPopup(nullptr, "p", wxDefaultPosition, wxDefaultSize, nullptr, wxCAPTION) {}
    // Keeps one list per call, so a test can tell a single batch from several deliveries.
    void OnMacOpenFiles(const wxArrayString& files) override { received.push_back(files); }
    std::vector<wxArrayString> received;
};

// Registered last by every test: the application keeps its popup for good, so it must outlive the tests.
RecordingPopup* lastingPopup() {
    // Made at the first call, when wxWidgets is already running, and never deleted.
    static RecordingPopup* popup = new RecordingPopup;
    return popup;
}

wxArrayString list(std::initializer_list<const char*> names) {
    wxArrayString result;
    for (const char* name : names) {
        result.Add(name);
    }
    return result;
}

TEST(qvPopupApp, QueuesFilesUntilAPopupIsRegistered) {
    // The application object is the one wxWidgets' start-up made through the factory.
    qvPopupApp& app = wxGetApp();
    ASSERT_NE(dynamic_cast<qvPopupApp*>(wxTheApp), nullptr);

    // This relies on an empty queue and no registered popup, so no earlier test may have used
    // either.
    app.MacOpenFiles(list({"/a", "/b"}));
    app.MacOpenFile("/a");
    EXPECT_EQ(app.GetQueuedFiles(), list({"/a", "/b", "/a"})) << "duplicates stay, in order";
    app.MacOpenURL("https://x.example/");
    EXPECT_EQ(app.GetQueuedFiles().size(), 3u) << "a URL is only logged";

    RecordingPopup* first = new RecordingPopup;
    app.SetPopup(first);
    ASSERT_EQ(first->received.size(), 1u);
    EXPECT_EQ(first->received[0], list({"/a", "/b", "/a"}));
    app.MacOpenFile("/c");
    ASSERT_EQ(first->received.size(), 2u);
    EXPECT_EQ(first->received[1], list({"/c"}));
    // Handing over the queue does not empty it, and "/c" was never added. The count stays at
    // three, and the second popup will get the same three files.
    EXPECT_EQ(app.GetQueuedFiles().size(), 3u) << "files go straight to the popup";

    RecordingPopup* second = new RecordingPopup;
    app.SetPopup(second);
    ASSERT_EQ(second->received.size(), 1u);
    EXPECT_EQ(second->received[0], list({"/a", "/b", "/a"})) << "the queue is handed again";
    // Registered before the other two are destroyed, so the application does not hold a pointer to
    // a dying popup.
    app.SetPopup(lastingPopup());
    first->Destroy();
    second->Destroy();
}

TEST(qvPopupApp, LogsEachStepAtInfo) {
    g_logger.activateFileLogging(QV_LOG_INFO, "gui_app_test.log", QV_APP_DESKTOP, "1.0", nullptr, true);
    // One call leaves three of the expected lines, because MacOpenFile passes its file on to
    // MacOpenFiles, which lists each name.
    wxGetApp().MacOpenFile("/x y");
    wxGetApp().MacNewFile();
    wxGetApp().MacReopenApp();
    // The path is fetched while logging is still on, and the file is read after logging has been
    // switched off.
    qvUtf8String logPath = g_logger.getLogFilePath();
    g_logger.desactivateFileLogging();
    const std::string log = dmtest::readFile(logPath.Str());
    for (const char* line :
         {"|qvPopup        | MacOpenFile|qvPopupApp - MacOpenFile : /x y",
          "| MacOpenFiles|qvPopupApp - MacOpenFiles : ", "| MacOpenFiles|  - /x y",
          "| MacNewFile|qvPopupApp - MacNewFile", "| MacReopenApp|qvPopupApp - MacReopenApp"}) {
        // Only a fragment of each line is searched for, so what stands before it and the order of
        // the lines do not matter.
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
}

} // namespace
