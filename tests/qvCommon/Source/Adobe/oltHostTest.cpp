/*
 * Exercises the base host description: constructed from a plugin kind, a host number and a flag,
 * then completed by later calls. The product name has to be set before SetupAfterDerivedHostInfo,
 * which combines it with the host name into the short title; UpdatePopupTitle then adds the
 * version. Colours, pixel scaling and folders are separate state, each changed by its own call and
 * read back through a getter.
 */
#include "Adobe/oltHost.h"

#include "FileSystem/qvFileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// One expected row per host number; the five flags are compared separately because family overlaps
// with premiere and encoder.
struct HostCase {
    OQN_HOST host;
    const wchar_t* name;
    bool afterEffects, premiere, encoder, family, other;
};

TEST(oltHost, HostKindGivesNameAndFlags) {
    // Premiere Pro and Media Encoder both count as the Premiere family. Host 0, the desktop and
    // unrecognised numbers, such as 7 or -1, all count as other hosts.
    const HostCase cases[] = {
        {0, L"[[None]]", false, false, false, false, true},
        {1, L"After Effects", true, false, false, false, false},
        {2, L"Premiere Pro", false, true, false, true, false},
        {3, L"Media Encoder", false, false, true, true, false},
        {4, L"Desktop", false, false, false, false, true},
        {7, L"Unknown Host", false, false, false, false, true},
        {-1, L"Unknown Host", false, false, false, false, true},
    };
    for (const HostCase& c : cases) {
        oltHost host(QV_PLUGIN_UNKNOWN, c.host, false);
        host.productName = L"Prod";
        host.SetupAfterDerivedHostInfo();
        EXPECT_EQ(host.hostName, c.name) << c.host;
        EXPECT_EQ(host.isAfterEffects, c.afterEffects) << c.host;
        EXPECT_EQ(host.isPremierePro, c.premiere) << c.host;
        EXPECT_EQ(host.isMediaEncoder, c.encoder) << c.host;
        EXPECT_EQ(host.isPremiereFamily, c.family) << c.host;
        EXPECT_EQ(host.isOtherHost, c.other) << c.host;
        EXPECT_EQ(host.shortTitle, std::wstring(L"Prod for ") + c.name);
    }
}

TEST(oltHost, BaseDefaultsAndColourTable) {
    oltHost host(QV_PLUGIN_UNKNOWN, 4, true);
    EXPECT_EQ(host.buildNumber, -1);
    EXPECT_TRUE(host.bundleFolder.empty());
    EXPECT_TRUE(host.skipAppOnInit);
    // Stops the test here if the list is empty, since the next line indexes it.
    ASSERT_EQ(host.credits.size(), 1u);
    EXPECT_EQ(host.credits[0].name, "wxWidgets");
    host.SetupAfterDerivedHostInfo();
    struct Entry {
        int index;
        int r, g, b;
    };
    const Entry before[] = {{0, 42, 42, 42},   {1, 155, 155, 155},  {2, 11, 11, 11}, {3, 149, 149, 149},
                            {4, 47, 146, 211}, {5, 16, 192, 32},    {6, 41, 41, 41}, {7, 51, 51, 51},
                            {8, 26, 26, 26},   {11, 255, 255, 255}, {13, 56, 16, 8}};
    // Each colour is compared as a whole vector, so a failure prints all three channels along with
    // the index.
    for (const Entry& e : before) {
        const oltColor c = host.GetColor(e.index);
        EXPECT_EQ((std::vector<int>{c.r, c.g, c.b}), (std::vector<int>{e.r, e.g, e.b})) << e.index;
    }
    // Replaces some of the entries: index 4 goes from 47, 146, 211 to 24, 131, 215.
    host.UpdateColors();
    EXPECT_EQ(host.GetColor(4).r, 24);
    EXPECT_EQ(host.GetColor(4).g, 131);
    EXPECT_EQ(host.GetColor(4).b, 215);
    EXPECT_EQ(host.GetColor(9).g, 85);
    EXPECT_EQ(host.GetColor(9).b, 152);
}

TEST(oltHost, ScaledPixelsRoundHalfAwayFromZero) {
    struct ScaleCase {
        double scale, value;
        int expected;
    };
    // The products 2.5, 4.5 and 12.5 are exact in binary, so they are true ties and must give 3, 5
    // and 13; rounding to even would give 2, 4 and 12. The value 2.49 shows that below a half the
    // result goes down.
    const ScaleCase cases[] = {{1.0, 2.5, 3}, {1.0, -2.5, -3}, {1.5, 3, 5},
                               {1.5, 56, 84}, {1.25, 10, 13},  {1.0, 2.49, 2}};
    oltHost host(QV_PLUGIN_UNKNOWN, 4, false);
    for (const ScaleCase& c : cases) {
        host.SetPixelScale(c.scale);
        EXPECT_EQ(host.GetScaledIntPixel(c.value), c.expected) << c.scale << " x " << c.value;
        EXPECT_DOUBLE_EQ(host.GetScaledPixel(c.value), c.scale * c.value);
    }
}

TEST(oltHost, FoldersAndTitles) {
    oltHost host(QV_PLUGIN_UNKNOWN, 4, false);
    host.productName = L"Dunmarrow";
    host.productVersion = L"2.3.3";
    host.SetupAfterDerivedHostInfo();
    host.UpdatePopupTitle();
    EXPECT_EQ(host.popupTitle, L"Dunmarrow 2.3.3 for Desktop");
    // Until SetWexholdFolder has run, the local folder is only the product name, relative to
    // nothing.
    EXPECT_EQ(host.GetLocalFolder(), L"Dunmarrow/");
    std::wstring path = L"/a/";
    oltHost::AddFolderPath(path, L"b");
    EXPECT_EQ(path, L"/a/b/");

    const std::string maker = std::string(std::getenv("HOME")) + "/Library/Application Support/Tessivane";
    // Removed first so that the directory check below proves SetWexholdFolder created the folder;
    // its parent is made here beforehand.
    std::filesystem::remove_all(maker);
    std::filesystem::create_directories(std::string(std::getenv("HOME")) + "/Library/Application Support");
    host.SetWexholdFolder();
    EXPECT_EQ(host.makerFolder, std::wstring(maker.begin(), maker.end()) + L"/");
    EXPECT_TRUE(std::filesystem::is_directory(maker));
    EXPECT_EQ(host.GetLocalFolder(), host.makerFolder + L"Dunmarrow/");
    // A second call must find the folder and keep its content, which the marker shows.
    const std::string marker = maker + "/kept";
    std::filesystem::create_directory(marker);
    host.SetWexholdFolder();
    EXPECT_TRUE(std::filesystem::is_directory(marker)) << "an existing folder is left as it is";
}

} // namespace
