#include "wxUI/qvPopup.h"

#include "Adobe/zkHost.h"
#include "support/GuiTestSupport.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <wx/mstream.h>
#include <wx/zipstrm.h>

#include <cstdlib>
#include <filesystem>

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
    popup->Destroy();
}

TEST_F(qvPopupDownloadTest, ClosingStopsAStalledDownload) {
    server.route("/Changelog_Dunmarrow.zip", {200, "", true});
    host.changelogZipUrl = server.url("/Changelog_Dunmarrow.zip");
    DownloadingPopup* popup = new DownloadingPopup(&host);
    dmtest::pumpEvents(200);
    EXPECT_EQ(dmtest::runModal(popup, [popup] { popup->Close(); }), kPopupReturnCancel);
    EXPECT_EQ(popup->downloadThread, nullptr);
    EXPECT_TRUE(popup->found.empty());
    popup->Destroy();
}

} // namespace
