/*
 * Gathers what a window needs to know about its product and host application: names, titles,
 * flags, colours, folders and pixel scale. The base constructor finds the bundle folder, resets
 * the product fields and stores the host. A derived constructor then fills those fields and calls
 * SetupAfterDerivedHostInfo, which combines them with hostApp. The popup title and the maker
 * folder have calls of their own, and GetLocalFolder builds on the folder that SetWexholdFolder
 * stores.
 */
#include "Adobe/oltHost.h"

#include "FileSystem/qvFileSystem.h"
#include "String/qvUtf8String.h"

#include <wordexp.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

const wchar_t* const oltHost::hostNames[5] = {L"[[None]]", L"After Effects", L"Premiere Pro",
                                              L"Media Encoder", L"Desktop"};

oltHost::oltHost(QV_PLUGIN plugin, OQN_HOST host, bool skipOnInit) : skipAppOnInit(skipOnInit) {
    bundleFolder = GetDylibParentFolderPath(plugin);
    // Virtual dispatch cannot reach a derived override while the base is being constructed, so a
    // derived constructor has to call its own version afterwards.
    oltHost::UpdateHostInfo();
    hostApp = host;
    credits = {{"wxWidgets", "wxwidgets.org", "https://www.wxwidgets.org/"}};
}

void oltHost::UpdateHostInfo() {
    buildNumber = -1;
    productName.clear();
    productVersion.clear();
    productNameAndVersion.clear();
    extraTabHeight = 0;
}

void oltHost::SetupAfterDerivedHostInfo() {
    isAfterEffects = isPremierePro = isMediaEncoder = isPremiereFamily = isOtherHost = false;
    hostName = L"Unknown Host";
    switch (hostApp) {
    case 1:
        isAfterEffects = true;
        hostName = L"After Effects";
        break;
    case 2:
        isPremierePro = isPremiereFamily = true;
        hostName = L"Premiere Pro";
        break;
    case 3:
        isMediaEncoder = isPremiereFamily = true;
        hostName = L"Media Encoder";
        break;
    // Hosts 0 and 4 take their names from the table, so 4 gives "Desktop". The range test keeps
    // the lookup inside its five entries; other values stay "Unknown Host".
    default:
        isOtherHost = true;
        if (hostApp >= 0 && hostApp <= 4) {
            hostName = hostNames[hostApp];
        }
        break;
    }
    const std::pair<int, oltColor> defaults[] = {
        {0, {42, 42, 42}},   {1, {155, 155, 155}},  {2, {11, 11, 11}}, {3, {149, 149, 149}},
        {4, {47, 146, 211}}, {5, {16, 192, 32}},    {6, {41, 41, 41}}, {7, {51, 51, 51}},
        {8, {26, 26, 26}},   {11, {255, 255, 255}}, {13, {56, 16, 8}},
    };
    // Indexes 9, 10, 12 and 14 have no default here and keep what they held. Running this after
    // UpdateColors puts index 4 back but leaves index 9.
    for (const auto& [index, color] : defaults) {
        colors[index] = color;
    }
    shortTitle = productKind == 3 ? productName : productName + L" for " + hostName;
}

void oltHost::UpdatePopupTitle() {
    // Reads hostName, so SetupAfterDerivedHostInfo has to run first.
    popupTitle = productName + L" " + productVersion + L" for " + hostName;
}

void oltHost::AddFolderPath(std::wstring& path, std::wstring folderName) {
    path += folderName;
    path += L"/";
}

std::wstring oltHost::GetLocalFolder() const {
    return makerFolder + productName + L"/";
}

std::wstring oltHost::GetFFmpegFolder() const {
    return bundleFolder;
}

void oltHost::SetWexholdFolder() {
    // wordexp turns the leading ~ into the home folder, and the escaped space keeps the path one
    // word.
    wordexp_t words;
    // No command substitution: the word is ours, but the expansion must never run anything.
    if (wordexp("~/Library/Application\\ Support/Tessivane", &words, WRDE_NOCMD) != 0) {
        return;
    }
    if (words.we_wordc > 0) {
        const char* word = words.we_wordv[0];
        // A multibyte string never yields more wide characters than it has bytes; the extra one is
        // for the terminator, which converted leaves out and the resize drops.
        std::wstring wide(std::strlen(word) + 1, L'\0');
        const size_t converted = std::mbstowcs(wide.data(), word, wide.size());
        if (converted != static_cast<size_t>(-1)) {
            wide.resize(converted);
            makerFolder = wide;
        }
    }
    wordfree(&words);
    // GetLocalFolder appends the product name directly, so the folder has to end with a slash.
    makerFolder += L"/";
    const qvUtf8String folder(makerFolder);
    if (!qvFileSystem::doesFilepathExist(folder)) {
        qvFileSystem::createDirectory(folder);
    }
}

void oltHost::UpdateColors() {
    colors[4] = {24, 131, 215};
    colors[9] = {0, 85, 152};
}

oltColor oltHost::GetColor(int index) const {
    return colors[index];
}

void oltHost::SetPixelScale(double scale) {
    pixelScale = scale;
}

double oltHost::GetScaledPixel(double value) const {
    return value * pixelScale;
}

// At a scale of 1.5, a value of 5 gives 7.5 and returns 8.
int oltHost::GetScaledIntPixel(double value) const {
    return static_cast<int>(std::lround(value * pixelScale));
}
