#pragma once

#include <string>

// One entry of a tab list: the constant text of a table of tabs, whether a tab is built for it, and
// the UTF-8 caption the tab controls draw (the owner copies text into label).
struct TabsDesc {
    const char* text = "";
    bool shown = false;
    std::string label;
};
