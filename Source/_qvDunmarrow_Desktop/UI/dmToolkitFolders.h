#pragma once

#include <optional>
#include <string>
#include <vector>

// GTK and the web view keep caches, cookies, HSTS lists and website storage in the user's XDG folders,
// and GTK's settings backend writes a cache of its own there. While the settings window runs they get a
// folder of this run inside the product's Cache folder, removed once the window has closed, and GTK's
// settings stay in memory, so that a run leaves nothing outside the product folder.
class dmToolkitFolders {
public:
    // Creates the run's folder and points the environment at it; call it before wxWidgets starts, as
    // GLib reads these variables once.
    dmToolkitFolders();
    // Puts the user's environment back when not done yet, and removes the run's folder.
    ~dmToolkitFolders();
    dmToolkitFolders(const dmToolkitFolders&) = delete;
    dmToolkitFolders& operator=(const dmToolkitFolders&) = delete;

    // Puts the user's values back once the toolkit and the web view have read them, so that programs
    // started from the window (browser, file manager) get the user's own folders and settings.
    void restoreEnvironment();

private:
    // The web view's helper processes (network, web content) outlive the window and would write their
    // start-up files into the run's folder after it is gone: they end before it goes.
    static void endToolkitHelpers();

    struct Variable {
        std::string name;
        std::optional<std::string> userValue;
    };

    void replace(const std::string& name, const std::string& value);

    std::vector<Variable> m_replaced;
    std::string m_folder;
};
