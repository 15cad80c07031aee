/*
 * Runs the desktop program as a separate process in a temporary home and drives its settings
 * window through the X server, as a user would. A run is started on another thread, because its
 * exit code and output come only once the program ends; meanwhile the test looks for the window by
 * its title and sends keys or clicks. Afterwards it checks the exit code, the output, the logs,
 * the options file and what is left in the home folder. The test with two windows first measures
 * where the controls are, since it cannot ask another process for them.
 */
#include "Adobe/zkHost.h"
#include "UI/zkHostPopup.h"
#include "qvConfig/QvConfig.h"
#include "support/FileContent.h"
#include "support/GuiTestSupport.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"
#include "support/XSession.h"
#include "wxUI/qvWXButton.h"
#include "wxUI/qvWXCheckbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The trailing space is part of the title. The same text builds the measured window and finds the
// program's windows.
const char* const kTitle = "Dunmarrow 2.3.3 for Premiere Pro ";
const char* const kProductFolderInHome = "Library/Application Support/Tessivane/Dunmarrow";

// Where the controls the two-window test clicks sit in the settings window, measured on the same window
// built in this process (the program lays it out with the same fonts and sizers).
struct SettingsWindowSpots {
    wxPoint debugLogs;
    wxPoint autoUpdate;
    wxPoint ok;
};

// A wxWidgets child position is relative to its parent, so the offsets are added up on the way to
// the window. A 20x10 control at (5,5) in a panel at (30,40) gives (10,5) + (5,5) + (30,40) =
// (45,50). The window must be an ancestor of the control, or the walk runs past the top parent.
wxPoint centreInWindow(wxWindow* control, wxWindow* window) {
    wxPoint at(control->GetSize().x / 2, control->GetSize().y / 2);
    for (wxWindow* w = control; w != window; w = w->GetParent()) {
        at += w->GetPosition();
    }
    return at;
}

SettingsWindowSpots measureSettingsWindow() {
    g_config.setBuildValues();
    zkHost host(QV_PLUGIN_UNKNOWN, 4, false);
    host.UpdateColors();
    zkHostPopup* popup = new zkHostPopup(nullptr, kTitle, wxPoint(0, 0), wxDefaultSize, &host,
                                         wxCAPTION | wxSTAY_ON_TOP | wxCLOSE_BOX | wxRESIZE_BORDER, 1);
    const SettingsWindowSpots spots{centreInWindow(popup->debugLogsCheckbox, popup),
                                    centreInWindow(popup->autoUpdateCheckbox, popup),
                                    centreInWindow(popup->okButton, popup)};
    // This window has the same title as the program's windows, so it has to be gone before any of
    // those are counted.
    delete popup;
    dmtest::pumpEvents(20);
    return spots;
}

class DesktopGUIProcess : public ::testing::Test {
protected:
    dmtest::TempDir home;

    std::string productFolder() const { return home.path() + "/" + kProductFolderInHome; }
    std::string iniPath() const { return productFolder() + "/Dunmarrow_options.ini"; }

    void writeOptions(const std::string& text) {
        fs::create_directories(productFolder());
        dmtest::writeFile(iniPath(), text);
    }
    void enableLogging() { writeOptions("[General]\nlogging = INFO\n"); }

    // The future of std::async waits in its destructor for the run to end. That keeps the captured
    // this valid, but a test that stops early still waits there until its program has ended.
    std::future<dmtest::ProcessOutput> start(const std::vector<std::string>& args) {
        return std::async(std::launch::async,
                          [this, args] { return dmtest::runProcess(DM_DESKTOP_EXE, args, home.path()); });
    }

    // Waits until count windows of the program are shown; they are returned bottom to top.
    std::vector<unsigned long> waitForWindows(dmtest::XSession& x, size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        std::vector<unsigned long> windows = x.findWindows(kTitle);
        // The test is for a different count, not a smaller one, so that the same call can also
        // wait for a window to close, as when two windows become one.
        while (windows.size() != count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            windows = x.findWindows(kTitle);
        }
        // A missing window is recorded as a failure but does not end the test, so a caller must
        // check the size before it uses an index.
        EXPECT_EQ(windows.size(), count) << "windows titled \"" << kTitle << "\"";
        // A window just mapped may not have laid out and painted yet.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return windows;
    }

    // Starts the program, waits for its window, closes it with Escape and returns what the program gave.
    dmtest::ProcessOutput runAndEscape(const std::vector<std::string>& args) {
        std::future<dmtest::ProcessOutput> running = start(args);
        dmtest::XSession x;
        EXPECT_TRUE(x.ok());
        bool seen = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        // The wait on the future also sets the pace: the loop looks for the window every 300 ms
        // until the program ends or 90 seconds are over. Escape is sent again on each pass that
        // finds the window, so a key sent before the window could take it does no harm.
        while (running.wait_for(std::chrono::milliseconds(300)) != std::future_status::ready &&
               std::chrono::steady_clock::now() < deadline) {
            if (const std::optional<unsigned long> window = x.findWindow(kTitle)) {
                seen = true;
                x.pressEscape(*window);
            }
        }
        EXPECT_TRUE(seen) << "no window titled \"" << kTitle << "\"";
        return running.get();
    }

    std::string log(const std::string& name) const {
        return dmtest::readFile(productFolder() + "/Logs/" + name);
    }

    // Every file and folder under HOME, relative to it, sorted.
    std::vector<std::string> homeEntries() const {
        std::vector<std::string> entries;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home.path())) {
            entries.push_back(fs::relative(entry.path(), home.path()).string());
        }
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    std::vector<std::string> entriesOutsideProductFolder() const {
        std::vector<std::string> outside;
        for (const std::string& entry : homeEntries()) {
            // The parents of the product folder have to exist and are not strays: "Library" is a
            // prefix of the product path and is passed over. An entry such as ".cache" is neither
            // a prefix of that path nor below it, so it is reported.
            const bool onTheWay = std::string(kProductFolderInHome).rfind(entry, 0) == 0;
            if (!onTheWay && entry.rfind(kProductFolderInHome, 0) != 0) {
                outside.push_back(entry);
            }
        }
        return outside;
    }
};

TEST_F(DesktopGUIProcess, WithoutArgumentsShowsTheWindowUntilEscape) {
    // Logging has to be on before the start, as the checks below read the log that the run writes.
    enableLogging();
    const dmtest::ProcessOutput result = runAndEscape({});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    const std::string desktopLog = log("Dunmarrow_Desktop.log");
    EXPECT_NE(desktopLog.find("|desktop_GUI    | DM_launchDunmarrowGUI|Launching GUI - From Panel : 0"),
              std::string::npos)
        << desktopLog;
    EXPECT_NE(desktopLog.find("| OnInit|qvPopupApp - OnInit"), std::string::npos);
    EXPECT_NE(desktopLog.find("| OnExit|qvPopupApp - OnExit"), std::string::npos);
    EXPECT_NE(desktopLog.find("End of program - returning resultCode : 0"), std::string::npos);
}

TEST_F(DesktopGUIProcess, FromThePanelIgnoresItsArguments) {
    enableLogging();
    const dmtest::ProcessOutput result = runAndEscape({"-uiFromPProPanel", "ignored", "too"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The log file is named after the command: this run writes to a different file than one
    // without arguments.
    const std::string commandLog = log("Dunmarrow_uiFromPProPanel.log");
    EXPECT_NE(commandLog.find("Launching GUI - From Panel : 1"), std::string::npos) << commandLog;
}

// The web view's caches and storage and GTK's settings stay out of the user's folders, and the run's own
// folder for them is gone afterwards: a fresh home holds the options file and the product's (empty) cache
// folder.
TEST_F(DesktopGUIProcess, ARunLeavesOnlyTheOptionsFileInAFreshHome) {
    // No options file is written beforehand, so the one found afterwards was made by the program.
    // Logging is not turned on either, and no Logs folder is expected.
    const dmtest::ProcessOutput result = runAndEscape({});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The web view's helper processes end just after the program.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string product = kProductFolderInHome;
    EXPECT_EQ(homeEntries(),
              (std::vector<std::string>{"Library", "Library/Application Support",
                                        "Library/Application Support/Tessivane", product, product + "/Cache",
                                        product + "/Dunmarrow_options.ini"}));
}

TEST_F(DesktopGUIProcess, WithoutAUsableDisplayFailsWithOneEndedLine) {
    const struct {
        const char* display;
        const char* message;
    } cases[] = {
        {nullptr, "Settings window could not be opened: no display"},
        {":65000",
         "Settings window could not be opened: Unable to initialize GTK+, is DISPLAY set properly?"},
    };
    // A copy is kept because the pointer from getenv may not outlive the changes to the variable
    // below. DISPLAY is set back straight after each run, before the checks, so that later tests
    // find their display again.
    const std::string display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    for (const auto& c : cases) {
        enableLogging();
        if (c.display == nullptr) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", c.display, 1);
        }
        // With this variable set, GTK could open the window through Wayland and the run would not
        // fail.
        unsetenv("WAYLAND_DISPLAY");
        const dmtest::ProcessOutput result = dmtest::runProcess(DM_DESKTOP_EXE, {}, home.path());
        setenv("DISPLAY", display.c_str(), 1);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, std::string(c.message) + "\n");
        EXPECT_EQ(result.out, "");
        const std::string desktopLog = log("Dunmarrow_Desktop.log");
        EXPECT_NE(desktopLog.find("|ERR|"), std::string::npos);
        EXPECT_NE(desktopLog.find(c.message), std::string::npos);
        EXPECT_NE(desktopLog.find("End of program - returning resultCode : 1"), std::string::npos);
        EXPECT_EQ(entriesOutsideProductFolder(), std::vector<std::string>{}) << c.message;
    }
}

// Two windows open at once in one home: each OK keeps what the other saved.
TEST_F(DesktopGUIProcess, TwoWindowsKeepEachOthersSavedChange) {
    // Both options start at the opposite of what is expected at the end, so each window's change
    // can be seen in the file.
    writeOptions("[General]\nlogging = DESACTIVATED\nenableAutoUpdate = true\n");
    const SettingsWindowSpots spots = measureSettingsWindow();
    dmtest::XSession x;
    ASSERT_TRUE(x.ok());
    std::future<dmtest::ProcessOutput> first = start({});
    waitForWindows(x, 1);
    std::future<dmtest::ProcessOutput> second = start({});
    // The second window is opened before anything is saved, so both windows start from the same
    // old options.
    const std::vector<unsigned long> windows = waitForWindows(x, 2);
    ASSERT_EQ(windows.size(), 2u);

    // The spots are relative to the window, while the pointer moves in screen coordinates, so the
    // window's origin is added. The pause gives the program time to handle one click before the
    // next.
    auto clickAt = [&x](unsigned long window, wxPoint spot) {
        const auto [left, top] = x.origin(window);
        x.click(left + spot.x, top + spot.y);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    };
    // The last entry is the topmost window. It is used first because a click reaches whatever is
    // on top, and the windows may cover each other.
    clickAt(windows[1], spots.debugLogs);
    clickAt(windows[1], spots.ok);
    // Once this window has closed, its save is done. The remaining window still holds the old
    // logging value from its start, and its OK must not write that back.
    waitForWindows(x, 1);
    clickAt(windows[0], spots.autoUpdate);
    clickAt(windows[0], spots.ok);
    // Later tests place their windows where these were: the pointer must not hover over them.
    x.movePointer(0, 0);

    // Both programs must have ended before the options file is read.
    EXPECT_EQ(first.get().exitCode, 0);
    EXPECT_EQ(second.get().exitCode, 0);
    const std::string written = dmtest::readFile(iniPath());
    EXPECT_NE(written.find("logging = INFO\n"), std::string::npos) << written;
    EXPECT_NE(written.find("enableAutoUpdate = false\n"), std::string::npos) << written;
}

} // namespace
