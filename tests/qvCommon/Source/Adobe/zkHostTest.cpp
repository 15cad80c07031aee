/*
 * Checks the product-specific values a host object carries once constructed: names, version,
 * links, credits and the logo image. Build values are set on the global configuration before the
 * first host is made. Unlike the base host's title, the short title here does not name the host;
 * only the popup title does.
 */
#include "Adobe/zkHost.h"

#include "qvConfig/QvConfig.h"

#include <gtest/gtest.h>

namespace {

TEST(zkHost, FillsTheProductPart) {
    g_config.setBuildValues();
    zkHost host(QV_PLUGIN_UNKNOWN, 4, false);
    EXPECT_EQ(host.buildNumber, 316);
    EXPECT_EQ(host.productName, L"Dunmarrow");
    EXPECT_EQ(host.productVersion, L"2.3.3");
    EXPECT_EQ(host.productNameAndVersion, L"Dunmarrow 2.3.3");
    EXPECT_EQ(host.productKind, 3);
    EXPECT_EQ(host.shortTitle, L"Dunmarrow");
    EXPECT_EQ(host.hostName, L"Desktop");
    EXPECT_EQ(host.changelogZipName, "Changelog_Dunmarrow.zip");
    EXPECT_EQ(host.changelogTextName, "Dunmarrow.txt");
    // The links are matched by their path parts only, so these checks do not depend on the server
    // part.
    EXPECT_NE(host.userGuideUrl.find("/Dunmarrow/User_Guide/#User-Guide"), std::string::npos);
    EXPECT_NE(host.changelogZipUrl.find("/Changelog_Dunmarrow.zip"), std::string::npos);
    EXPECT_NE(host.contactUrl.find("/contact/"), std::string::npos);
    EXPECT_NE(host.productUrl.find(L"/Dunmarrow/"), std::wstring::npos);
    const std::vector<std::string> names = {"wxWidgets", "Blackmagic RAW SDK", "RED R3DRAW SDK", "FFmpeg"};
    ASSERT_EQ(host.credits.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(host.credits[i].name, names[i]);
    }
    ASSERT_NE(host.logoPng, nullptr);
    // The reads below go up to index 23, so the size is checked first.
    ASSERT_GT(host.logoPngSize, 24u);
    // Skips the first signature byte, which is not text.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(host.logoPng) + 1, 3), "PNG");
    // The PNG header's width and height: 620 x 248.
    EXPECT_EQ((host.logoPng[18] << 8) | host.logoPng[19], 620);
    EXPECT_EQ((host.logoPng[22] << 8) | host.logoPng[23], 248);

    host.UpdatePopupTitle();
    EXPECT_EQ(host.popupTitle, L"Dunmarrow 2.3.3 for Desktop");
}

TEST(zkHost, PanelHostIsPremierePro) {
    zkHost host(QV_PLUGIN_UNKNOWN, 2, false);
    EXPECT_TRUE(host.isPremierePro);
    EXPECT_EQ(host.shortTitle, L"Dunmarrow");
}

} // namespace
