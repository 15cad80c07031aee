/*
 * Starts wxWidgets around the whole test run and drives windows from inside the test's own thread.
 * Mouse and key events are handed straight to a window's handlers, so their effects are there on
 * return, while layouts, paints and deferred deletions need the loop to be pumped. Modal dialogs
 * run their own loop, into which the test's actions are queued beforehand. Screen pictures are
 * read from the X server over a separate connection.
 */
#include "support/GuiTestSupport.h"

#include "wxUI/qvWXStart.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace dmtest {

namespace {

// The failure is not fatal: the test goes on after it.
void failOnAssertion(const wxString& file, int line, const wxString& func, const wxString& cond,
                     const wxString& msg) {
    ADD_FAILURE() << "wxWidgets assertion " << cond.ToStdString() << " in " << func.ToStdString() << " ("
                  << file.ToStdString() << ":" << line << "): " << msg.ToStdString();
}

// wxWidgets runs for the whole program: GTK and WebKit do not start twice in one process.
class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Set before the start, so that WebKit and the processes it launches inherit it.
        setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
        wxString failure;
        // A failed start leaves SetUp here, so the steps below can rely on a running toolkit.
        ASSERT_TRUE(wxStart(false, false, true, false, "Dunmarrow", "Tessivane", &failure))
            << failure.ToStdString();
        wxImage::AddHandler(new wxPNGHandler);
        wxSetAssertHandler(failOnAssertion);
    }
    void TearDown() override { wxEnd(); }
};

// Registered during static initialisation, before the tests run; googletest owns and deletes the
// object.
const ::testing::Environment* const s_environment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

} // namespace

void pumpEvents(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The body runs at least once, even for 0 ms. Idle processing is called explicitly since
    // wxWidgets updates its UI and deletes destroyed windows then.
    do {
        wxYield();
        wxTheApp->ProcessIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

int runModal(wxDialog* dialog, const std::function<void()>& actions, int timeoutMs) {
    // The guard and the actions must be set up before ShowModal, which blocks until the dialog
    // ends; both then fire in its loop. On return the timer is destroyed, which cancels a guard
    // that hasn't fired.
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [dialog](wxTimerEvent&) {
        // EndModal is only valid while the dialog is modal.
        if (dialog->IsModal()) {
            ADD_FAILURE() << "the dialog was still open";
            dialog->EndModal(-1);
        }
    });
    guard.StartOnce(timeoutMs);
    dialog->CallAfter([actions] { actions(); });
    return dialog->ShowModal();
}

void sendMouse(wxWindow* window, wxEventType type, wxPoint point, bool leftDown, bool shiftDown) {
    // A client area of 100 by 40 gives the point (50, 20).
    if (point == wxDefaultPosition) {
        const wxSize size = window->GetClientSize();
        point = wxPoint(size.x / 2, size.y / 2);
    }
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    event.SetPosition(point);
    event.m_leftDown = leftDown;
    event.m_shiftDown = shiftDown;
    // Going through GetEventHandler lets handlers pushed onto the window see the event first.
    window->GetEventHandler()->ProcessEvent(event);
}

void click(wxWindow* window, wxPoint point) {
    sendMouse(window, wxEVT_ENTER_WINDOW, point);
    sendMouse(window, wxEVT_LEFT_DOWN, point, true);
    sendMouse(window, wxEVT_LEFT_UP, point, false);
}

// Sends the key-down alone; no character or key-up event follows.
void sendKey(wxWindow* window, int keyCode, bool shiftDown) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    event.m_keyCode = keyCode;
    event.m_shiftDown = shiftDown;
    window->GetEventHandler()->ProcessEvent(event);
}

TestFrame::TestFrame() : m_frame(new wxFrame(nullptr, wxID_ANY, "test", wxPoint(40, 40), wxSize(600, 400))) {
    m_frame->Show();
    pumpEvents(50);
}

TestFrame::~TestFrame() {
    // Destroy only schedules the deletion of the frame and its children; the pumping carries it
    // out.
    m_frame->Destroy();
    pumpEvents(20);
}

void TestFrame::place(wxWindow* window, wxSize size) {
    window->SetSize(wxRect(wxPoint(0, 0), size == wxDefaultSize ? window->GetMinSize() : size));
    window->Show();
    pumpEvents(30);
}

void EventCounter::record(const wxCommandEvent& event) {
    ++count;
    lastInt = event.GetInt();
    lastId = event.GetId();
    lastObject = event.GetEventObject();
}

wxImage captureWindow(wxWindow* window) {
    window->Refresh();
    window->Update();
    // Gives the paint time to reach the screen before it is read.
    pumpEvents(200);
    const wxRect rect = window->GetScreenRect();
    wxImage image(rect.width, rect.height);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return wxImage();
    }
    // Reads the root window, so whatever covers the window on screen is in the picture too.
    XImage* pixels = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, rect.width, rect.height,
                               AllPlanes, ZPixmap);
    if (pixels != nullptr) {
        for (int y = 0; y < rect.height; ++y) {
            for (int x = 0; x < rect.width; ++x) {
                const unsigned long value = XGetPixel(pixels, x, y);
                // Takes pixels as 0xRRGGBB: 0x336699 becomes 0x33, 0x66, 0x99.
                image.SetRGB(x, y, (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
            }
        }
        XDestroyImage(pixels);
    }
    XCloseDisplay(display);
    return image;
}

wxString artifactFolder() {
    const wxString folder = wxString(DM_GUI_ARTIFACT_DIR);
    // The full flag creates missing parents and accepts a folder that exists.
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return folder;
}

} // namespace dmtest
