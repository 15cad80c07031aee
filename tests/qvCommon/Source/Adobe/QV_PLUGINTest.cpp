/*
 * Checks two lookups that lead from a plugin kind to its place on disk: the table giving a
 * bundle's extension and identifier, and the path cutting that finds the folder holding a bundle
 * from its executable. The last test covers the loaded-library lookup, which gives an empty path
 * here.
 */
#include "Adobe/QV_PLUGIN.h"

#include <gtest/gtest.h>

#include <string>

TEST(QvPlugin, BundleTable) {
    // Several values share one bundle: 5, 8, 10 and the negative -1 give the same pair as 0.
    const struct {
        int32_t value;
        const char* extension;
        const char* identifier;
    } cases[] = {
        {0, ".plugin", "com.tessivane.halvane.sourcesettings"},
        {1, ".plugin", "com.tessivane.parvenel.ae"},
        {2, ".bundle", "com.tessivane.parvenel.ppme"},
        {3, ".app", "com.tessivane.halvane.desktop"},
        {4, ".bundle", "com.tessivane.halvane.importer"},
        {5, ".plugin", "com.tessivane.halvane.sourcesettings"},
        {6, ".plugin", "com.tessivane.halvane.layersettings"},
        {7, ".plugin", "com.tessivane.parvenel.desktop"},
        {8, ".plugin", "com.tessivane.halvane.sourcesettings"},
        {10, ".plugin", "com.tessivane.halvane.sourcesettings"},
        {11, ".plugin", "com.tessivane.parvenel.aelayer"},
        {-1, ".plugin", "com.tessivane.halvane.sourcesettings"},
    };
    for (const auto& c : cases) {
        const QvPluginBundle bundle = getPluginBundle(static_cast<QV_PLUGIN>(c.value));
        EXPECT_STREQ(bundle.extension, c.extension) << c.value;
        EXPECT_STREQ(bundle.identifier, c.identifier) << c.value;
    }
}

TEST(QvPlugin, ParentFolderFromExecutable) {
    // The extension is matched with its case, so X.App is not cut by .app and the path comes back
    // whole. With nested bundles the innermost counts: /A/x.app/B/y.app/Contents/MacOS/y gives
    // /A/x.app/B/. A bundle with no folder before it gives its bare name, X.
    const struct {
        const wchar_t* executable;
        const wchar_t* extension;
        const wchar_t* expected;
    } cases[] = {
        {L"/Applications/X.app/Contents/MacOS/X", L".app", L"/Applications/"},
        {L"/Library/Plug-Ins/Y.plugin/Contents/MacOS/Y", L".plugin", L"/Library/Plug-Ins/"},
        {L"/Applications/X.App/Contents/MacOS/X", L".app", L"/Applications/X.App/Contents/MacOS/X"},
        {L"/A/x.app/B/y.app/Contents/MacOS/y", L".app", L"/A/x.app/B/"},
        {L"/Applications/\u00c9t\u00e9.app/Contents/MacOS/E", L".app", L"/Applications/"},
        {L"X.app/Contents/MacOS/X", L".app", L"X"},
        {L"", L".app", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bundleParentFolderFromExecutable(c.executable, c.extension), c.expected);
    }
}

TEST(QvPlugin, NoBundleIsLoadedOnThisPlatform) {
    EXPECT_EQ(GetDylibParentFolderPath(QV_PLUGIN_HALVANE_DESKTOP), L"");
    EXPECT_EQ(GetDylibParentFolderPath(QV_PLUGIN_UNKNOWN), L"");
}
