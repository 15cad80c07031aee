/*
 * Defines the shared g_config object and the one method that overwrites its start values with the
 * product's fixed names, contact details and version.
 */
#include "qvConfig/QvConfig.h"

QvConfig g_config;

void QvConfig::setBuildValues() {
    productVersion = QvVersion{2, 3, 3, 0};
    buildNumber = 316;
    productName = "Dunmarrow";
    supportEmail = "support@tessivane.com";
    productName2 = "Dunmarrow";
    productWebPage = "https://www.tessivane.com/dunmarrow";
    productFolderName = "Dunmarrow";
    optionsIniFileName = "Dunmarrow_options.ini";
    commandFileName = "Dunmarrow_CmdFile.txt";
    logFolderName = "";
}
