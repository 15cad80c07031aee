#pragma once

#include "Adobe/QV_PLUGIN.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The Adobe host application a window runs for: 0 none, 1 After Effects, 2 Premiere Pro,
// 3 Media Encoder, 4 Desktop (a stand-alone process).
using OQN_HOST = int;

// One credit line of the About panel: the component, its link text (its domain) and its home page.
struct qvRetribution {
    std::string name;
    std::string site;
    std::string url;
};

// One entry of a host's window colour table.
struct oltColor {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
};

// What every window of the kit learns about its product and host application. Each product derives
// its own host and fills the product part in UpdateHostInfo.
class oltHost {
public:
    static constexpr int kColorCount = 15;

    oltHost(QV_PLUGIN plugin, OQN_HOST host, bool skipAppOnInit);
    virtual ~oltHost() = default;
    oltHost(const oltHost&) = delete;
    oltHost& operator=(const oltHost&) = delete;

    virtual void UpdateHostInfo();
    // Host name, host flags, short title and colour table from what UpdateHostInfo filled.
    void SetupAfterDerivedHostInfo();
    void UpdatePopupTitle();
    static void AddFolderPath(std::wstring& path, std::wstring folderName);
    std::wstring GetLocalFolder() const;
    std::wstring GetFFmpegFolder() const;
    // The maker's folder under the user's home, created when missing.
    void SetWexholdFolder();
    void UpdateColors();
    oltColor GetColor(int index) const;
    void SetPixelScale(double scale);
    double GetScaledPixel(double value) const;
    // Rounded half away from zero.
    int GetScaledIntPixel(double value) const;

    std::wstring bundleFolder;
    int buildNumber = -1;
    std::wstring productName;
    std::wstring productVersion;
    std::wstring productNameAndVersion;
    std::wstring productUrl;
    int productKind = 0;
    int extraTabHeight = 0;
    std::string changelogZipName;
    std::string changelogTextName;
    std::string changelogZipUrl;
    std::string userGuideUrl;
    std::string contactUrl;
    std::vector<qvRetribution> credits;
    OQN_HOST hostApp = 0;
    std::wstring shortTitle;
    bool isAfterEffects = false;
    bool isPremierePro = false;
    bool isMediaEncoder = false;
    bool isPremiereFamily = false;
    bool isOtherHost = false;
    bool skipAppOnInit = false;
    std::wstring hostName;
    std::wstring popupTitle;
    oltColor colors[kColorCount];
    const unsigned char* logoPng = nullptr;
    size_t logoPngSize = 0;
    std::wstring makerFolder;
    double pixelScale = 1.0;

    // "[[None]]", "After Effects", "Premiere Pro", "Media Encoder", "Desktop", by OQN_HOST value.
    static const wchar_t* const hostNames[5];
};
