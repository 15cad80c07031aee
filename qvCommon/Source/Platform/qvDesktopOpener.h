#pragma once

#include <functional>
#include <string>
#include <vector>

// Shows a file or folder on the desktop through xdg-open, started without a shell and not waited for.
class qvDesktopOpener {
public:
    // Starts argv[0] (searched in PATH) with argv; true when the process started.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    // Opens the path with the desktop's default application.
    static bool open(const std::string& path);
    // Opens the folder that holds the path (xdg-open cannot select an item).
    static bool reveal(const std::string& path);

    static std::vector<std::string> openArguments(const std::string& path);
    static std::vector<std::string> revealArguments(const std::string& path);

    // Replaces the launcher and returns the previous one, so tests never start a real program.
    static Launcher setLauncher(Launcher launcher);

private:
    static std::string folderHolding(const std::string& path);
    static std::string asOperand(const std::string& path);
    static bool spawnDetached(const std::vector<std::string>& argv);
    static Launcher& launcher();
};
