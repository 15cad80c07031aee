/*
 * Tests the settings window inside the test process: its layout, its tabs, its colours and what
 * its buttons do with the options file. A test writes the options, loads them, opens the window
 * and runs it modally with a callback that clicks controls; it then looks at the result code, the
 * file and the recorded launches. Clicks post events, so follow-up steps are queued behind them.
 * Two helpers serve the harder cases: one answers a message box from a timer while the modal loops
 * run, the other makes file permissions count even for root.
 */
#include "UI/zkHostPopup.h"

#include "Adobe/zkHost.h"
#include "BRAW_Debug_Options.h"
#include "Platform/qvDesktopOpener.h"
#include "qvConfig/QvConfig.h"
#include "support/FileContent.h"
#include "support/GuiTestSupport.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/XSession.h"
#include "wxUI/QvWXColor.h"
#include "wxUI/oltHostDialog.h"
#include "wxUI/qvWXButton.h"
#include "wxUI/qvWXCheckbox.h"
#include "wxUI/qvWXTabs.h"

#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/webview.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

namespace fs = std::filesystem;

namespace {

const char* const kPopupTitle = "Dunmarrow 2.3.3 for Premiere Pro ";

// Answers the next message box as a user would: waits for a new window other than the settings window,
// notes its title as the X server has it (WM_NAME) and its text, closes it with Escape and, once it is
// gone, runs afterwards.
class MessageBoxAnswerer {
public:
    // The windows already mapped are noted here, so an answerer has to be created before the box
    // it should answer is opened. It starts at once and needs no further call.
    explicit MessageBoxAnswerer(std::function<void()> afterwards)
        : m_before(m_x.mappedWindows()), m_afterwards(std::move(afterwards)) {
        m_timer.Bind(wxEVT_TIMER, &MessageBoxAnswerer::OnTick, this);
        // A modal message box runs its own event loop and keeps its caller waiting. Timer events
        // are still delivered in that loop, so the box can be answered from the same thread.
        m_timer.Start(100);
    }

    bool seen = false;
    std::string title;
    std::string text;

private:
    // The work is spread over ticks. The first tick that finds the box only records it, later
    // ticks send Escape until the box is gone, and the next tick runs the callback. The timer is
    // stopped before that, because seen stays true and another tick would run the callback again.
    void OnTick(wxTimerEvent&) {
        const std::optional<unsigned long> box = newWindow();
        if (box && !seen) {
            seen = true;
            title = m_x.wmName(*box);
            text = shownText();
        } else if (box) {
            m_x.pressEscape(*box);
        } else if (seen) {
            m_timer.Stop();
            m_afterwards();
        }
    }

    std::optional<unsigned long> newWindow() {
        for (unsigned long window : m_x.mappedWindows()) {
            const bool known = std::find(m_before.begin(), m_before.end(), window) != m_before.end();
            // The settings window is usually shown after the answerer was created, so it is not
            // among the noted windows and has to be told apart by its title.
            if (!known && m_x.title(window) != kPopupTitle) {
                return window;
            }
        }
        return std::nullopt;
    }

    // The text is read from the wxWidgets dialog object in this process, because the X server
    // knows only the window's title.
    static std::string shownText() {
        for (wxWindow* window : wxTopLevelWindows) {
            if (const auto* box = dynamic_cast<wxMessageDialogBase*>(window)) {
                return box->GetMessage().utf8_string();
            }
        }
        return "";
    }

    // Declared before m_before, because members are initialised in this order and the constructor
    // fills m_before by asking m_x.
    dmtest::XSession m_x;
    std::vector<unsigned long> m_before;
    std::function<void()> m_afterwards;
    wxTimer m_timer;
};

// Root writes into any folder: while the object lives, the calling thread gives up the capabilities that
// pass over permission bits, so that a folder's permissions hold for it as for any user.
class PermissionBitsEnforced {
public:
    // Only the effective set is lowered. The permitted set stays as it was, which is what allows
    // the destructor to raise the capabilities again. For a user who never had them nothing
    // changes.
    PermissionBitsEnforced() {
        syscall(SYS_capget, &m_header, m_saved);
        // Version 3 of the interface passes 64 capability bits as two 32-bit halves.
        // CAP_DAC_OVERRIDE is bit 1 and CAP_DAC_READ_SEARCH bit 2, so both are in the first half:
        // an effective value of 1111 in binary becomes 1001.
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        syscall(SYS_capset, &m_header, lowered);
    }
    ~PermissionBitsEnforced() { syscall(SYS_capset, &m_header, m_saved); }
    // A copy would restore the capabilities when it is destroyed, while the first object is still
    // meant to hold them down.
    PermissionBitsEnforced(const PermissionBitsEnforced&) = delete;
    PermissionBitsEnforced& operator=(const PermissionBitsEnforced&) = delete;

private:
    // The 0 is the thread id and stands for the calling thread.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
};

// Gives each test a settings window in this process, working on the options file below HOME. The
// window is a raw pointer to be deleted before open is called again, since open replaces the host
// that the old window was given. Tests that open several windows also reset the pointer, so that
// TearDown does not delete one twice.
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
        // Nothing is really launched: the command line is recorded for the test to compare, and
        // the window is told that the launch worked.
        previousLauncher = qvDesktopOpener::setLauncher([this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return true;
        });
    }

    // The window goes first, while its host and the recording launcher still exist. The options
    // are loaded again once the file has been removed, so that the shared options do not carry
    // this test's values into the next one.
    void TearDown() override {
        delete popup;
        dmtest::pumpEvents(20);
        qvDesktopOpener::setLauncher(previousLauncher);
        fs::remove(iniPath);
        BRAWDebugOptions::loadDebugOptions();
    }

    // The file is loaded straight away, because changing it alone would leave the shared options
    // in memory as they were. It must therefore be called before open.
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
        // The window starts away from (100, 100), the place where Shift+Escape puts it, so that
        // such a move can be noticed.
        popup->Move(32, 32);
    }

    // Options as written to the file, read back by a fresh load.
    BRAWDebugOptions reloaded() const {
        // A separate object is loaded, so the values come from the file and not from the shared
        // options that the window has worked with.
        BRAWDebugOptions options;
        options.load();
        return options;
    }

    // The index counts the tabs shown in the bar, from 0. The window's currentTab also counts the
    // hidden first entry and is therefore one higher: index 2 is the About tab, with currentTab 3.
    wxPoint tabCentre(size_t k) const {
        const qvWXTab& tab = popup->tabBar->GetTabs()[k];
        return tab.GetPosition() + wxSize(static_cast<int>(tab.width / 2), static_cast<int>(tab.height / 2));
    }
};

TEST_F(zkHostPopupTest, BuildsTheSettingsWindow) {
    // These values tick all three boxes. Auto-update is turned off for that, because its box works
    // the other way round: a tick means disabled.
    writeOptions("WARN", false, true);
    open();
    EXPECT_EQ(popup->GetTitle(), "Dunmarrow 2.3.3 for Premiere Pro ");
    EXPECT_TRUE(popup->colorManagerStyleActive);
    EXPECT_FALSE(popup->downloadChangelog);

    const std::vector<std::string> labels = {"   ", "Settings", "User Guide", "About Dunmarrow"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(popup->tabsDesc[i].label, labels[i]);
        // The first entry is never shown, so the bar has three tabs although four are described.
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
    // The page area is as high as the tallest page needs, so a change of tab does not call for a
    // new window size.
    EXPECT_GE(popup->maxTabHeight, popup->tab1Panel->GetBestSize().y);
    EXPECT_GE(popup->maxTabHeight, popup->aboutPanel->GetBestSize().y);
    EXPECT_EQ(popup->GetMinSize(), popup->GetSize());
    // As an example, a font 13 pixels high gives 2.5 * 13 = 32.5, which lround takes to 33. In the
    // same way a window font of 15 pixels gives a scale of 15 / 12 = 1.25.
    EXPECT_EQ(popup->buttonHeight, static_cast<int>(std::lround(2.5f * popup->buttonFont.GetPixelSize().y)));
    EXPECT_DOUBLE_EQ(host->pixelScale, popup->GetFont().GetPixelSize().y / 12.0);
    EXPECT_EQ(popup->GetPosition(), wxPoint(32, 32));
}

TEST_F(zkHostPopupTest, LevelZeroStaysAndOffOpensUnticked) {
    writeOptions("TRACE");
    open();
    EXPECT_TRUE(popup->debugLogsCheckbox->GetValue());
    // In these tests a window closed with OK returns 5100, and one that is cancelled returns 5101.
    EXPECT_EQ(dmtest::runModal(popup, [this] { dmtest::click(popup->okButton); }), 5100);
    // OK must not replace a more detailed level with INFO just because the box is ticked.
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
    // An unticked box saves level 5 and a newly ticked one level 2. In the last case the box is
    // not touched, but WARN is level 3, and a ticked box keeps only levels 0 to 2, so the save
    // turns it into 2.
    for (const Case& c : {Case{"WARN", true, 5}, Case{"DESACTIVATED", true, 2}, Case{"WARN", false, 2}}) {
        writeOptions(c.level);
        open();
        const int result = dmtest::runModal(popup, [this, c] {
            if (c.toggleLogs) {
                dmtest::click(popup->debugLogsCheckbox);
            }
            // This option changes in every case, so there is something to save even when the logs
            // box is left alone.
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
    // INFO is a level that a ticked box keeps, so the logging option adds no change of its own.
    // Whether to save is decided by the final values and not by the clicks made.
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
    // Each way of closing gets a fresh window with one unsaved change, so that there is something
    // to discard.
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
        // The shared options in memory must also be unchanged, still at WARN, and not just the
        // file.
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
        // The click only posts an event, so the page has not changed yet when it returns. Each
        // check is queued behind the click before it, and the next click is made from inside that
        // check, which keeps the steps in order.
        popup->CallAfter([this] {
            EXPECT_EQ(popup->currentTab, 3);
            EXPECT_TRUE(popup->aboutPanel->IsShown());
            EXPECT_FALSE(popup->tab1Panel->IsShown());
            dmtest::click(popup->tabBar, tabCentre(1));
            popup->CallAfter([this] {
                EXPECT_EQ(popup->currentTab, 2);
                EXPECT_FALSE(popup->aboutPanel->IsShown());
                // The window can exist without a web view. The change of page is still checked
                // then, only the view itself is not.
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
        // Cancel is queued so that the logs button's handler runs first; otherwise the window
        // could close before the logs are zipped.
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

TEST_F(zkHostPopupTest, LogsOffWarningBoxHasItsCaption) {
    writeOptions("DESACTIVATED");
    open();
    // The warning box blocks the settings window, so Cancel can be clicked only once the box is
    // gone. Without this callback the modal run would not end.
    MessageBoxAnswerer answerer([this] { dmtest::click(popup->cancelButton); });
    dmtest::runModal(popup, [this] { dmtest::click(popup->logsButton); });
    EXPECT_TRUE(answerer.seen);
    EXPECT_EQ(answerer.title, "Message");
    EXPECT_EQ(answerer.text,
              "WARNING - Logs are not activated and you hit this button. The normal behavior should "
              "be to activate logs, reproduce your issue, and then click on this button !");
    // The warning does not stop the action: a folder is still opened after it, but the product
    // folder and not the one for the zip.
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", productFolder}))
        << "the folder holding the zip folder";
}

// OK with an options file that cannot be written: the box names the file and the reason, the error is
// logged, the window stays open and the file as it was; once the cause is gone, OK again saves.
TEST_F(zkHostPopupTest, OkThatCannotWriteSaysWhyAndStaysOpen) {
    // Copied before the last case points HOME to another folder, so that its repair step can put
    // the real value back.
    const std::string home = std::getenv("HOME");
    dmtest::TempDir lockedHome;
    // Each case has a step that makes the save fail and one that removes the cause. The box and
    // the log must both contain "named : reason", and untouched tells whether the failed save left
    // the disk as it was.
    const struct {
        const char* name;
        std::function<void()> spoil;
        std::function<void()> repair;
        std::string named;
        std::string reason;
        std::function<bool()> untouched;
    } cases[] = {
        {"product folder not writable", [this] { chmod(productFolder.c_str(), 0555); },
         [this] { chmod(productFolder.c_str(), 0755); }, iniPath, std::strerror(EACCES),
         [this] { return dmtest::readFile(iniPath) == "[General]\nlogging = WARN\n"; }},
        {"a folder at the options path",
         [this] {
             fs::remove(iniPath);
             // The inner folder serves as a marker: if the save had cleared or replaced the folder
             // at the options path, it would be gone.
             fs::create_directories(iniPath + "/inside");
         },
         [this] { fs::remove_all(iniPath); }, iniPath, std::strerror(EISDIR),
         [this] { return fs::is_directory(iniPath + "/inside"); }},
        {"home not writable",
         [&lockedHome] {
             // HOME now points to an empty folder that cannot be written, so the save already
             // fails when it creates the first folder. That is why the message names only the
             // options file and gives the folder as the reason.
             setenv("HOME", lockedHome.path().c_str(), 1);
             chmod(lockedHome.path().c_str(), 0555);
         },
         [&lockedHome, &home] {
             // With the real HOME back, the second OK writes to the usual options file, which is
             // where the final check reads it.
             chmod(lockedHome.path().c_str(), 0755);
             setenv("HOME", home.c_str(), 1);
         },
         "Dunmarrow_options.ini", "Impossible to create Directory at : " + lockedHome.path() + "/Library",
         [&lockedHome] { return dmtest::folderEntries(lockedHome.path()).empty(); }},
    };
    for (const auto& c : cases) {
        fs::create_directories(productFolder);
        dmtest::writeFile(iniPath, "[General]\nlogging = WARN\n");
        BRAWDebugOptions::loadDebugOptions();
        open();
        const dmtest::LogCapture log(QV_LOG_INFO);
        // The button posts its event: the save runs from the loop, after the click.
        std::optional<PermissionBitsEnforced> enforced;
        bool stayedOpen = false;
        bool untouched = false;
        // Runs once the error box is gone. The state must be read before the repair, because the
        // repair and the second OK change both the file and the window. The normal rights are
        // given back first, so that the checks and the repair are not limited by them.
        MessageBoxAnswerer answerer([&] {
            enforced.reset();
            stayedOpen = popup->IsModal() && popup->IsShown();
            untouched = c.untouched();
            c.repair();
            dmtest::click(popup->okButton);
        });
        const int result = dmtest::runModal(popup, [&] {
            // Unticking the box gives OK something to save. The cause of the failure and the
            // lowered rights are both in place before the click, because the save runs later from
            // the event loop.
            dmtest::click(popup->debugLogsCheckbox);
            c.spoil();
            enforced.emplace();
            dmtest::click(popup->okButton);
        });
        // Does nothing if the callback has already done it. If no box ever appeared, this keeps
        // the lowered rights from reaching the checks and the cases that follow.
        enforced.reset();
        EXPECT_TRUE(answerer.seen) << c.name;
        EXPECT_EQ(answerer.title, "Options not saved") << c.name;
        EXPECT_NE(answerer.text.find(c.named + " : " + c.reason), std::string::npos)
            << c.name << ": " << answerer.text;
        EXPECT_TRUE(stayedOpen) << c.name;
        EXPECT_TRUE(untouched) << c.name;
        bool errorLogged = false;
        // The error mark and the text have to be in the same log line; finding them in two
        // different lines does not count.
        for (const std::string& line : log.lines()) {
            errorLogged = errorLogged || (line.find("|ERR|") != std::string::npos &&
                                          line.find(c.named + " : " + c.reason) != std::string::npos);
        }
        EXPECT_TRUE(errorLogged) << c.name;
        EXPECT_EQ(result, 5100) << c.name;
        // Level 5 shows that the second OK kept the unticked box from before the failure and saved
        // it.
        EXPECT_EQ(reloaded().loggingLevel, 5) << c.name;
        delete popup;
        popup = nullptr;
    }
}

TEST_F(zkHostPopupTest, PaintsTheColourTableAndSavesAPicture) {
    writeOptions("WARN");
    open();
    wxImage shot;
    wxImage about;
    dmtest::runModal(popup, [this, &shot, &about] {
        // Lets the window lay out and paint before the picture is taken.
        dmtest::pumpEvents(300);
        shot = dmtest::captureWindow(popup);
        dmtest::click(popup->tabBar, tabCentre(2));
        popup->CallAfter([this, &about] {
            about = dmtest::captureWindow(popup);
            dmtest::click(popup->cancelButton);
        });
    });
    ASSERT_TRUE(shot.IsOk());
    // Both pictures are saved before any colour is compared, so they are there to look at when a
    // colour check fails.
    ASSERT_TRUE(shot.SaveFile(dmtest::artifactFolder() + "/settings_window.png", wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(about.SaveFile(dmtest::artifactFolder() + "/about_page.png", wxBITMAP_TYPE_PNG));

    // Takes a point inside a control and finds it in the picture of the whole window by
    // subtracting the two screen positions. For a control at (52,82) in a window at (32,32), point
    // (4,10) is read at (24,60). It uses the first picture, so it holds for the Settings page.
    auto pixel = [&](wxWindow* window, wxPoint point) {
        const wxPoint p = window->GetScreenPosition() - popup->GetScreenPosition() + point;
        return wxColour(shot.GetRed(p.x, p.y), shot.GetGreen(p.x, p.y), shot.GetBlue(p.x, p.y));
    };
    // The expected colour comes from the same table that the window paints with, so the checks
    // compare which entry is used and hold no fixed colour values.
    auto table = [](QV_UI_COMPONENT_TYPE type, QV_UI_COMPONENT_STATE state) {
        const QvWXColor c = QvWXColor::FromTable(type, state);
        return wxColour(c.Red(), c.Green(), c.Blue());
    };
    EXPECT_EQ(pixel(popup->tabBar, wxPoint(2, 2)), table(QV_UI_BACKGROUND, QV_UI_NORMAL))
        << "tab bar background";
    const qvWXTab& selected = popup->tabBar->GetTabs()[0];
    // The sample points lie near the edges, away from the label text: this one is 3 pixels above
    // the bottom of the tab, while the border below is read at x = 0.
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
