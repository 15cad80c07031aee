#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;

namespace dmtest {

// A connection of its own to the X server the tests run on: finds top-level windows by title, as any
// program's windows are seen from outside, and acts on them as a user at the mouse and keyboard would.
// Window ids are X window ids.
class XSession {
public:
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool ok() const { return m_display != nullptr; }

    // The mapped top-level windows whose title (_NET_WM_NAME) is exactly wanted, bottom to top.
    std::vector<unsigned long> findWindows(const std::string& wanted);
    // The topmost of them.
    std::optional<unsigned long> findWindow(const std::string& wanted);
    // Every mapped top-level window, bottom to top.
    std::vector<unsigned long> mappedWindows();
    std::string title(unsigned long window);
    // WM_NAME, the title that window managers without the extended hints show.
    std::string wmName(unsigned long window);
    // The top-left corner of the window on the screen.
    std::pair<int, int> origin(unsigned long window);

    // A press and a release of the left button at a point of the screen.
    void click(int x, int y);
    void movePointer(int x, int y);
    void pressEscape(unsigned long window);

private:
    _XDisplay* m_display;
};

} // namespace dmtest
