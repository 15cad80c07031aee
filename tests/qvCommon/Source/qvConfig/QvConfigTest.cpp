/*
 * Checks that a new QvConfig has empty names, version 0.0.0 and build -1 until setBuildValues
 * fills it in. Tests that expect product names or versions in paths and headers call it on
 * g_config first.
 */
#include "qvConfig/QvConfig.h"

#include <gtest/gtest.h>

TEST(QvConfig, DefaultsUntilBuildValuesAreSet) {
    QvConfig config;
    EXPECT_EQ(config.productVersion.toString(), "0.0.0");
    EXPECT_EQ(config.buildNumber, -1);
    EXPECT_EQ(config.productName, "");
    EXPECT_EQ(config.optionsIniFileName, "");

    config.setBuildValues();
    EXPECT_EQ(config.productVersion.toString(), "2.3.3");
    EXPECT_EQ(config.buildNumber, 316);
    EXPECT_EQ(config.productName, "Dunmarrow");
    EXPECT_EQ(config.productName2, "Dunmarrow");
    EXPECT_EQ(config.productFolderName, "Dunmarrow");
    EXPECT_EQ(config.optionsIniFileName, "Dunmarrow_options.ini");
    EXPECT_EQ(config.commandFileName, "Dunmarrow_CmdFile.txt");
    EXPECT_EQ(config.logFolderName, "");
    EXPECT_FALSE(config.supportEmail.Empty());
    EXPECT_FALSE(config.productWebPage.Empty());
}
