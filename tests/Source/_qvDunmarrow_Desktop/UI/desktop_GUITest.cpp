#include "support/FileContent.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <thread>

namespace fs = std::filesystem;

namespace {

const char* const kTitle = "Dunmarrow 2.3.3 for Premiere Pro ";

// Talks to the X server the tests run on, as a user at the keyboard would.
class XSession {
public:
    XSession() : m_display(XOpenDisplay(nullptr)) {}
    ~XSession() {
        if (m_display != nullptr) {
            XCloseDisplay(m_display);
        }
    }
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool ok() const { return m_display != nullptr; }

    // The mapped top-level window with that exact title.
    std::optional<Window> findWindow(const std::string& title) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        std::optional<Window> found;
        if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count) == 0) {
            return found;
        }
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(m_display, children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable && windowTitle(children[i]) == title) {
                found = children[i];
            }
        }
        XFree(children);
        return found;
    }

    void pressEscape(Window window) {
        XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
        const KeyCode escape = XKeysymToKeycode(m_display, XK_Escape);
        XTestFakeKeyEvent(m_display, escape, True, CurrentTime);
        XTestFakeKeyEvent(m_display, escape, False, CurrentTime);
        XFlush(m_display);
    }

private:
    std::string windowTitle(Window window) {
        const Atom netName = XInternAtom(m_display, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::string title;
        if (XGetWindowProperty(m_display, window, netName, 0, 1024, False, utf8, &type, &format, &items,
                               &after, &data) == Success &&
            data != nullptr) {
            title.assign(reinterpret_cast<char*>(data), items);
            XFree(data);
        }
        return title;
    }

    Display* m_display;
};

class DesktopGUIProcess : public ::testing::Test {
protected:
    dmtest::TempDir home;

    std::string productFolder() const {
        return home.path() + "/Library/Application Support/Tessivane/Dunmarrow";
    }

    void enableLogging() {
        fs::create_directories(productFolder());
        dmtest::writeFile(productFolder() + "/Dunmarrow_options.ini", "[General]\nlogging = INFO\n");
    }

    // Starts the program, waits for its window, closes it with Escape and returns what the program gave.
    dmtest::ProcessOutput runAndEscape(const std::vector<std::string>& args) {
        std::future<dmtest::ProcessOutput> running = std::async(std::launch::async, [this, args] {
            return dmtest::runProcess(DM_DESKTOP_EXE, args, home.path());
        });
        XSession x;
        EXPECT_TRUE(x.ok());
        bool seen = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (running.wait_for(std::chrono::milliseconds(300)) != std::future_status::ready &&
               std::chrono::steady_clock::now() < deadline) {
            if (const std::optional<Window> window = x.findWindow(kTitle)) {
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
};

TEST_F(DesktopGUIProcess, WithoutArgumentsShowsTheWindowUntilEscape) {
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
    const std::string commandLog = log("Dunmarrow_uiFromPProPanel.log");
    EXPECT_NE(commandLog.find("Launching GUI - From Panel : 1"), std::string::npos) << commandLog;
}

TEST_F(DesktopGUIProcess, WithoutDisplayFailsWithAMessage) {
    enableLogging();
    const std::string display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const dmtest::ProcessOutput result = dmtest::runProcess(DM_DESKTOP_EXE, {}, home.path());
    setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Settings window could not be opened: no display");
    EXPECT_EQ(result.out, "");
    const std::string desktopLog = log("Dunmarrow_Desktop.log");
    EXPECT_NE(desktopLog.find("|ERR|"), std::string::npos);
    EXPECT_NE(desktopLog.find("Settings window could not be opened: no display"), std::string::npos);
    EXPECT_NE(desktopLog.find("End of program - returning resultCode : 1"), std::string::npos);
}

} // namespace
