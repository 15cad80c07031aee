#include "UI/zkHostPopup.h"

#include "Adobe/zkHost.h"
#include "BRAW_Debug_Options.h"
#include "Platform/qvDesktopOpener.h"
#include "qvConfig/QvConfig.h"
#include "support/FileContent.h"
#include "support/GuiTestSupport.h"
#include "wxUI/QvWXColor.h"
#include "wxUI/oltHostDialog.h"
#include "wxUI/qvWXButton.h"
#include "wxUI/qvWXCheckbox.h"
#include "wxUI/qvWXTabs.h"

#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/webview.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

class zkHostPopupTest : public ::testing::Test {
protected:
    std::string productFolder =
        std::string(std::getenv("HOME")) + "/Library/Application Support/Tessivane/Dunmarrow";
    std::string iniPath = productFolder + "/Dunmarrow_options.ini";
    std::unique_ptr<zkHost> host;
    zkHostPopup* popup = nullptr;
    qvDesktopOpener::Launcher previousLauncher;
    std::vector<std::vector<std::string>> launched;

    void SetUp() override {
        g_config.setBuildValues();
        previousLauncher = qvDesktopOpener::setLauncher([this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return true;
        });
    }

    void TearDown() override {
        delete popup;
        dmtest::pumpEvents(20);
        qvDesktopOpener::setLauncher(previousLauncher);
        fs::remove(iniPath);
        BRAWDebugOptions::loadDebugOptions();
    }

    void writeOptions(const std::string& level, bool autoUpdate = true, bool bypass = false) {
        fs::create_directories(productFolder);
        dmtest::writeFile(iniPath, "[General]\nlogging = " + level +
                                       "\nenableAutoUpdate = " + (autoUpdate ? "true" : "false") +
                                       "\nbypassDiskSecurity = " + (bypass ? "true" : "false") + "\n");
        BRAWDebugOptions::loadDebugOptions();
    }

    // The window as the launch builds it.
    void open(OQN_HOST hostKind = 4) {
        host = std::make_unique<zkHost>(QV_PLUGIN_UNKNOWN, hostKind, false);
        host->UpdateColors();
        host->popupTitle = L"Dunmarrow 2.3.3 for Premiere Pro ";
        popup = new zkHostPopup(nullptr, wxString(host->popupTitle), wxPoint(0, 0), wxDefaultSize, host.get(),
                                wxCAPTION | wxSTAY_ON_TOP | wxCLOSE_BOX | wxRESIZE_BORDER, 1);
        popup->Move(32, 32);
    }

    // Options as written to the file, read back by a fresh load.
    BRAWDebugOptions reloaded() const {
        BRAWDebugOptions options;
        options.load();
        return options;
    }

    wxPoint tabCentre(size_t k) const {
        const qvWXTab& tab = popup->tabBar->GetTabs()[k];
        return tab.GetPosition() + wxSize(static_cast<int>(tab.width / 2), static_cast<int>(tab.height / 2));
    }
};

TEST_F(zkHostPopupTest, BuildsTheSettingsWindow) {
    writeOptions("WARN", false, true);
    open();
    EXPECT_EQ(popup->GetTitle(), "Dunmarrow 2.3.3 for Premiere Pro ");
    EXPECT_TRUE(popup->colorManagerStyleActive);
    EXPECT_FALSE(popup->downloadChangelog);

    const std::vector<std::string> labels = {"   ", "Settings", "User Guide", "About Dunmarrow"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(popup->tabsDesc[i].label, labels[i]);
        EXPECT_EQ(popup->tabsDesc[i].shown, i != 0);
    }
    ASSERT_EQ(popup->tabBar->GetTabs().size(), 3u);
    EXPECT_EQ(popup->tabBar->GetTabs()[0].label, "Settings");
    EXPECT_TRUE(popup->tabBar->GetTabs()[0].selected);
    EXPECT_EQ(popup->currentTab, 1);
    EXPECT_TRUE(popup->tab1Panel->IsShown());
    EXPECT_FALSE(popup->aboutPanel->IsShown());

    const std::pair<int, const char*> rows[] = {
        {10000, "Debug"}, {10006, "Update"}, {10008, "Bypass Disk Size Security"}};
    for (const auto& [id, text] : rows) {
        wxStaticText* label = wxDynamicCast(popup->FindWindow(id), wxStaticText);
        ASSERT_NE(label, nullptr) << id;
        EXPECT_EQ(label->GetLabel(), text);
        EXPECT_EQ(label->GetParent(), popup->tab1Panel);
    }
    EXPECT_EQ(popup->FindWindow(10002), popup->logsButton);
    EXPECT_EQ(popup->okButton->GetId(), 2);
    EXPECT_EQ(popup->cancelButton->GetId(), 3);
    EXPECT_EQ(popup->okButton->GetParent(), popup->mainPanel);
    EXPECT_EQ(popup->mainPanel->GetId(), 1);

    EXPECT_TRUE(popup->debugLogsCheckbox->GetValue()) << "WARN is below off";
    EXPECT_TRUE(popup->autoUpdateCheckbox->GetValue()) << "auto-update disabled";
    EXPECT_TRUE(popup->diskSecurityCheckbox->GetValue());
    EXPECT_EQ(popup->debugLogsCheckbox->GetMinSize(), wxSize(15, 15));
    EXPECT_GE(popup->okButton->GetMinSize().x, 60);
    EXPECT_GE(popup->okButton->GetMinSize().y, 20);
    EXPECT_GE(popup->logsButton->GetMinSize().x, 60);

    EXPECT_EQ(popup->pagesSizer->GetMinSize().x, 1024);
    EXPECT_EQ(popup->pagesSizer->GetMinSize().y, popup->maxTabHeight + 24);
    EXPECT_GE(popup->maxTabHeight, popup->tab1Panel->GetBestSize().y);
    EXPECT_GE(popup->maxTabHeight, popup->aboutPanel->GetBestSize().y);
    EXPECT_EQ(popup->GetMinSize(), popup->GetSize());
    EXPECT_EQ(popup->buttonHeight, static_cast<int>(std::lround(2.5f * popup->buttonFont.GetPixelSize().y)));
    EXPECT_DOUBLE_EQ(host->pixelScale, popup->GetFont().GetPixelSize().y / 12.0);
    EXPECT_EQ(popup->GetPosition(), wxPoint(32, 32));
}

TEST_F(zkHostPopupTest, LevelZeroStaysAndOffOpensUnticked) {
    writeOptions("TRACE");
    open();
    EXPECT_TRUE(popup->debugLogsCheckbox->GetValue());
    EXPECT_EQ(dmtest::runModal(popup, [this] { dmtest::click(popup->okButton); }), 5100);
    EXPECT_FALSE(popup->optionsChanged) << "a ticked box keeps levels 0 to 2";
    EXPECT_EQ(popup->GetTitle(), "");
    EXPECT_FALSE(popup->IsShown());
    delete popup;
    popup = nullptr;

    writeOptions("DESACTIVATED");
    open();
    EXPECT_FALSE(popup->debugLogsCheckbox->GetValue());
}

TEST_F(zkHostPopupTest, OkWritesTheChangedOptions) {
    struct Case {
        const char* level;
        bool toggleLogs;
        int expectedLevel;
    };
    for (const Case& c : {Case{"WARN", true, 5}, Case{"DESACTIVATED", true, 2}, Case{"WARN", false, 2}}) {
        writeOptions(c.level);
        open();
        const int result = dmtest::runModal(popup, [this, c] {
            if (c.toggleLogs) {
                dmtest::click(popup->debugLogsCheckbox);
            }
            dmtest::click(popup->diskSecurityCheckbox);
            dmtest::click(popup->okButton);
        });
        EXPECT_EQ(result, 5100);
        EXPECT_TRUE(popup->optionsChanged);
        const BRAWDebugOptions written = reloaded();
        EXPECT_EQ(written.loggingLevel, c.expectedLevel) << c.level;
        EXPECT_TRUE(written.bypassDiskSecurity);
        EXPECT_FALSE(written.disableAutoUpdate);
        delete popup;
        popup = nullptr;
    }
}

TEST_F(zkHostPopupTest, TogglingTwiceWritesNothing) {
    writeOptions("INFO");
    const std::string before = dmtest::readFile(iniPath);
    open();
    dmtest::runModal(popup, [this] {
        dmtest::click(popup->autoUpdateCheckbox);
        dmtest::click(popup->autoUpdateCheckbox);
        dmtest::click(popup->okButton);
    });
    EXPECT_FALSE(popup->optionsChanged);
    EXPECT_EQ(dmtest::readFile(iniPath), before);
}

TEST_F(zkHostPopupTest, CancelEscapeAndCloseBoxDiscardTheChanges) {
    const std::function<void(zkHostPopup*)> closers[] = {
        [](zkHostPopup* p) { dmtest::click(p->cancelButton); },
        [](zkHostPopup* p) { dmtest::sendKey(p->debugLogsCheckbox, WXK_ESCAPE); },
        [](zkHostPopup* p) { p->Close(); },
    };
    for (const auto& close : closers) {
        writeOptions("WARN");
        const std::string before = dmtest::readFile(iniPath);
        open();
        const int result = dmtest::runModal(popup, [this, close] {
            dmtest::click(popup->debugLogsCheckbox);
            dmtest::sendKey(popup->okButton, WXK_ESCAPE, true);
            EXPECT_EQ(popup->GetPosition(), wxPoint(100, 100)) << "Shift+Escape only moves the window";
            close(popup);
        });
        EXPECT_EQ(result, 5101);
        EXPECT_EQ(dmtest::readFile(iniPath), before);
        EXPECT_EQ(BRAWDebugOptions::getDebugOptions()->loggingLevel, 3);
        delete popup;
        popup = nullptr;
    }
}

TEST_F(zkHostPopupTest, TabClickShowsItsPage) {
    writeOptions("WARN");
    open();
    dmtest::runModal(popup, [this] {
        dmtest::click(popup->tabBar, tabCentre(2));
        popup->CallAfter([this] {
            EXPECT_EQ(popup->currentTab, 3);
            EXPECT_TRUE(popup->aboutPanel->IsShown());
            EXPECT_FALSE(popup->tab1Panel->IsShown());
            dmtest::click(popup->tabBar, tabCentre(1));
            popup->CallAfter([this] {
                EXPECT_EQ(popup->currentTab, 2);
                EXPECT_FALSE(popup->aboutPanel->IsShown());
                if (popup->webView != nullptr) {
                    EXPECT_TRUE(popup->webView->IsShown());
                }
                dmtest::click(popup->tabBar, tabCentre(0));
                popup->CallAfter([this] {
                    EXPECT_TRUE(popup->tab1Panel->IsShown());
                    dmtest::click(popup->cancelButton);
                });
            });
        });
    });
}

TEST_F(zkHostPopupTest, OpenLogsFolderZipsTheLogsAndRevealsThem) {
    writeOptions("INFO");
    open();
    dmtest::runModal(popup, [this] {
        dmtest::click(popup->logsButton);
        popup->CallAfter([this] { dmtest::click(popup->cancelButton); });
    });
    const std::string zipFolder = productFolder + "/Final_Zip_To_Send";
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", zipFolder}));
    bool zipFound = false;
    for (const auto& entry : fs::directory_iterator(zipFolder)) {
        zipFound = zipFound || entry.path().extension() == ".zip";
    }
    EXPECT_TRUE(zipFound);
}

TEST_F(zkHostPopupTest, PaintsTheColourTableAndSavesAPicture) {
    writeOptions("WARN");
    open();
    wxImage shot;
    wxImage about;
    dmtest::runModal(popup, [this, &shot, &about] {
        dmtest::pumpEvents(300);
        shot = dmtest::captureWindow(popup);
        dmtest::click(popup->tabBar, tabCentre(2));
        popup->CallAfter([this, &about] {
            about = dmtest::captureWindow(popup);
            dmtest::click(popup->cancelButton);
        });
    });
    ASSERT_TRUE(shot.IsOk());
    ASSERT_TRUE(shot.SaveFile(dmtest::artifactFolder() + "/settings_window.png", wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(about.SaveFile(dmtest::artifactFolder() + "/about_page.png", wxBITMAP_TYPE_PNG));

    auto pixel = [&](wxWindow* window, wxPoint point) {
        const wxPoint p = window->GetScreenPosition() - popup->GetScreenPosition() + point;
        return wxColour(shot.GetRed(p.x, p.y), shot.GetGreen(p.x, p.y), shot.GetBlue(p.x, p.y));
    };
    auto table = [](QV_UI_COMPONENT_TYPE type, QV_UI_COMPONENT_STATE state) {
        const QvWXColor c = QvWXColor::FromTable(type, state);
        return wxColour(c.Red(), c.Green(), c.Blue());
    };
    EXPECT_EQ(pixel(popup->tabBar, wxPoint(2, 2)), table(QV_UI_BACKGROUND, QV_UI_NORMAL))
        << "tab bar background";
    const qvWXTab& selected = popup->tabBar->GetTabs()[0];
    EXPECT_EQ(pixel(popup->tabBar, selected.GetPosition() + wxSize(4, static_cast<int>(selected.height) - 3)),
              table(QV_UI_BACKGROUND, QV_UI_NORMAL))
        << "selected tab fill";
    EXPECT_EQ(pixel(popup->tabBar, selected.GetPosition() + wxSize(0, 5)), table(QV_UI_OUTLINE, QV_UI_NORMAL))
        << "selected tab border";
    const qvWXTab& other = popup->tabBar->GetTabs()[1];
    EXPECT_EQ(pixel(popup->tabBar, other.GetPosition() + wxSize(4, 4)), table(QV_UI_FILL, QV_UI_NORMAL))
        << "tab fill";
    EXPECT_EQ(pixel(popup->okButton, wxPoint(4, popup->okButton->GetSize().y / 2)),
              table(QV_UI_OUTLINE, QV_UI_NORMAL))
        << "the special OK button is filled with the outline colour";
    EXPECT_EQ(pixel(popup->cancelButton, wxPoint(4, popup->cancelButton->GetSize().y / 2)),
              table(QV_UI_FILL, QV_UI_NORMAL));
}

} // namespace
