/*
 * Looks up windows and fakes mouse and keyboard input over one Xlib connection, opened on the
 * default display and closed with the object. Lookups by title filter the mapped children of the
 * root window and keep their stacking order, while input goes through the XTest extension. The
 * lookups and input calls use the connection without testing it, so ok() has to be checked first.
 */
#include "support/XSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace dmtest {

XSession::XSession() : m_display(XOpenDisplay(nullptr)) {}

XSession::~XSession() {
    if (m_display != nullptr) {
        XCloseDisplay(m_display);
    }
}

std::vector<unsigned long> XSession::findWindows(const std::string& wanted) {
    std::vector<unsigned long> found;
    for (unsigned long window : mappedWindows()) {
        if (title(window) == wanted) {
            found.push_back(window);
        }
    }
    return found;
}

std::optional<unsigned long> XSession::findWindow(const std::string& wanted) {
    const std::vector<unsigned long> windows = findWindows(wanted);
    // The list runs from bottom to top, so its last entry is the topmost window.
    return windows.empty() ? std::nullopt : std::optional<unsigned long>(windows.back());
}

std::string XSession::wmName(unsigned long window) {
    char* name = nullptr;
    std::string text;
    // Xlib allocates the name, so it is copied and then released with XFree.
    if (XFetchName(m_display, window, &name) != 0 && name != nullptr) {
        text = name;
        XFree(name);
    }
    return text;
}

std::pair<int, int> XSession::origin(unsigned long window) {
    int x = 0;
    int y = 0;
    Window child = 0;
    // Translates the window's own point (0, 0) into root coordinates, so the result doesn't depend
    // on how deeply the window is nested.
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    return {x, y};
}

void XSession::click(int x, int y) {
    // The button events carry no position and act where the pointer is, so it has to be moved
    // first.
    movePointer(x, y);
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    // Xlib buffers requests; the flush sends them now, but doesn't wait until the target program
    // has handled them.
    XFlush(m_display);
}

void XSession::movePointer(int x, int y) {
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    XFlush(m_display);
}

void XSession::pressEscape(unsigned long window) {
    // Fake key events go to the window with the focus, hence the focus change before them.
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    const KeyCode escape = XKeysymToKeycode(m_display, XK_Escape);
    XTestFakeKeyEvent(m_display, escape, True, CurrentTime);
    XTestFakeKeyEvent(m_display, escape, False, CurrentTime);
    XFlush(m_display);
}

std::string XSession::title(unsigned long window) {
    const Atom netName = XInternAtom(m_display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string text;
    // The length of 1024 counts 32-bit units, so at most 4096 bytes of a title are read. A window
    // without the property gives an empty string.
    if (XGetWindowProperty(m_display, window, netName, 0, 1024, False, utf8, &type, &format, &items, &after,
                           &data) == Success &&
        data != nullptr) {
        text.assign(reinterpret_cast<char*>(data), items);
        XFree(data);
    }
    return text;
}

// The children of the root window come in stacking order, bottom first.
std::vector<unsigned long> XSession::mappedWindows() {
    std::vector<unsigned long> mapped;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count) == 0) {
        return mapped;
    }
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // IsViewable leaves out windows that exist but are unmapped.
        if (XGetWindowAttributes(m_display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable) {
            mapped.push_back(children[i]);
        }
    }
    XFree(children);
    return mapped;
}

} // namespace dmtest
