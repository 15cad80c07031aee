#pragma once

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/window.h>

#include <functional>

class wxDialog;
class wxImage;
class wxWindow;

// Helpers of the GUI test program. The program starts wxWidgets once (see GuiTestSupport.cpp); a
// wxWidgets assertion fails the running test.
namespace dmtest {

// Runs the event loop for about ms milliseconds, so posted events, layouts and paints happen.
void pumpEvents(int ms);

// Shows dialog modally and runs actions from the loop once it is up; actions must end the modal loop.
// A dialog still open after timeoutMs is ended with -1 (and the test fails). Returns the modal result.
int runModal(wxDialog* dialog, const std::function<void()>& actions, int timeoutMs = 20000);

// A press and a release of the left button at point (window coordinates; the centre by default),
// delivered to the window as the toolkit would.
void click(wxWindow* window, wxPoint point = wxDefaultPosition);
void sendMouse(wxWindow* window, wxEventType type, wxPoint point, bool leftDown = false,
               bool shiftDown = false);
void sendKey(wxWindow* window, int keyCode, bool shiftDown = false);

// A shown top-level frame to hold the controls of one test; destroyed with them at the end.
class TestFrame {
public:
    TestFrame();
    ~TestFrame();
    TestFrame(const TestFrame&) = delete;
    TestFrame& operator=(const TestFrame&) = delete;

    wxWindow* get() const { return m_frame; }
    // Lays window out at the frame's top left with size (its minimum size when omitted) and shows it.
    void place(wxWindow* window, wxSize size = wxDefaultSize);

private:
    wxWindow* m_frame;
};

// Counts the events of one type that reach a window, with the last one's int, id and object. It stops
// listening when it goes, so that events still queued then find no counter that is gone.
class EventCounter {
public:
    // Event is wxCommandEvent or one of its kinds (spin, notify events).
    template <class Event>
    EventCounter(wxWindow* window, const wxEventTypeTag<Event>& type) {
        window->Bind(type, &EventCounter::OnEvent<Event>, this);
        m_stop = [window, type, this] { window->Unbind(type, &EventCounter::OnEvent<Event>, this); };
    }
    ~EventCounter() { m_stop(); }
    EventCounter(const EventCounter&) = delete;
    EventCounter& operator=(const EventCounter&) = delete;

    int count = 0;
    int lastInt = 0;
    int lastId = 0;
    wxObject* lastObject = nullptr;

private:
    template <class Event>
    void OnEvent(Event& event) {
        record(event);
    }
    void record(const wxCommandEvent& event);

    std::function<void()> m_stop;
};

// The shown window as it is on screen (read back from the display, so what was really painted).
wxImage captureWindow(wxWindow* window);

// The folder for pictures a person can look at after the run (inside the build folder).
wxString artifactFolder();

} // namespace dmtest
