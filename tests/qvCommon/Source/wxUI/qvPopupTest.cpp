#include "wxUI/qvPopup.h"

#include "Adobe/zkHost.h"
#include "Platform/qvDesktopOpener.h"
#include "support/GuiTestSupport.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <wx/mstream.h>
#include <wx/webview.h>
#include <wx/zipstrm.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string changelogZip(const std::string& text) {
    wxMemoryOutputStream memory;
    {
        wxZipOutputStream zip(memory);
        zip.PutNextEntry("Dunmarrow.txt");
        zip.Write(text.data(), text.size());
    }
    std::string bytes(memory.GetSize(), '\0');
    memory.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// A popup that keeps the changelog download on, as the kit's other products do.
class DownloadingPopup : public qvPopup {
public:
    explicit DownloadingPopup(oltHost* host)
        : qvPopup(nullptr, "Downloading", wxDefaultPosition, wxDefaultSize, host, wxCAPTION) {
        tabsDesc[1] = {"", true, "Settings"};
        Setup();
        SetupFinish(true);
    }
    void NewVersionFoundOnline(unsigned long buildNumber) override { found.push_back(buildNumber); }
    std::vector<unsigned long> found;
};

// Every test deletes its popup before the fixture's host goes: Destroy() would keep the popup, and its
// web view's pending navigations, alive until idle time.
class qvPopupDownloadTest : public ::testing::Test {
protected:
    dmtest::LocalHttpServer server;
    zkHost host{QV_PLUGIN_UNKNOWN, 4, false};

    std::string makerFolder() const {
        return std::string(std::getenv("HOME")) + "/Library/Application Support/Tessivane";
    }

    void waitForEnd(DownloadingPopup* popup) {
        for (int i = 0; i < 200 && popup->downloadRunning; ++i) {
            dmtest::pumpEvents(25);
        }
    }
};

TEST_F(qvPopupDownloadTest, ANewerBuildReachesTheHook) {
    std::filesystem::create_directories(std::string(std::getenv("HOME")) + "/Library/Application Support");
    server.route("/Changelog_Dunmarrow.zip", {200, changelogZip("316\n"), false});
    host.changelogZipUrl = server.url("/Changelog_Dunmarrow.zip");
    DownloadingPopup* popup = new DownloadingPopup(&host);
    EXPECT_TRUE(popup->downloadRunning);
    waitForEnd(popup);
    EXPECT_FALSE(popup->downloadRunning);
    EXPECT_EQ(popup->downloadThread, nullptr);
    EXPECT_EQ(popup->found, (std::vector<unsigned long>{316}));
    EXPECT_FALSE(std::filesystem::exists(makerFolder() + "/Changelog_Dunmarrow.zip"));

    // A second download may start once the first has ended; a build number of 0 calls nothing.
    server.route("/Changelog_Dunmarrow.zip", {200, changelogZip("0"), false});
    wxCommandEvent again;
    popup->OnDownloadThread(again);
    EXPECT_TRUE(popup->downloadRunning);
    popup->OnDownloadThread(again);
    waitForEnd(popup);
    EXPECT_EQ(popup->found.size(), 1u);
    delete popup;
}

TEST_F(qvPopupDownloadTest, ClosingStopsAStalledDownload) {
    server.route("/Changelog_Dunmarrow.zip", {200, "", true});
    host.changelogZipUrl = server.url("/Changelog_Dunmarrow.zip");
    DownloadingPopup* popup = new DownloadingPopup(&host);
    dmtest::pumpEvents(200);
    EXPECT_EQ(dmtest::runModal(popup, [popup] { popup->Close(); }), kPopupReturnCancel);
    EXPECT_EQ(popup->downloadThread, nullptr);
    EXPECT_TRUE(popup->found.empty());
    delete popup;
}

// A popup with the user guide's web view and no download.
class GuidePopup : public qvPopup {
public:
    explicit GuidePopup(oltHost* host)
        : qvPopup(nullptr, "Guide", wxDefaultPosition, wxDefaultSize, host, wxCAPTION) {
        downloadChangelog = false;
        Setup();
        SetupFinish(true);
    }
};

class qvPopupWebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousLauncher = qvDesktopOpener::setLauncher([this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return true;
        });
    }
    void TearDown() override { qvDesktopOpener::setLauncher(previousLauncher); }

    qvDesktopOpener::Launcher previousLauncher;
    std::vector<std::vector<std::string>> launched;
};

// A link that leaves the user guide goes to the browser. WebKit answers a load on a later turn of the
// main loop, ahead of the idle time at which Destroy() would delete the popup: a popup deleted, then its
// host, while an answer waits leaves nothing for it to reach (the sanitizers would report a read of
// either).
TEST_F(qvPopupWebViewTest, AnAnswerWaitingWhenThePopupGoesReachesNothing) {
    auto host = std::make_unique<zkHost>(QV_PLUGIN_UNKNOWN, 4, false);
    GuidePopup* popup = new GuidePopup(host.get());
    ASSERT_NE(popup->webView, nullptr);
    const std::string first = "https://elsewhere.example/first";
    popup->webView->LoadURL(first);
    for (int i = 0; i < 400 && launched.empty(); ++i) {
        dmtest::pumpEvents(25);
    }
    EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{qvDesktopOpener::openArguments(first)}));

    popup->webView->LoadURL("https://elsewhere.example/second");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    delete popup;
    host.reset();
    dmtest::pumpEvents(500);
    EXPECT_EQ(launched.size(), 1u);
}

} // namespace
