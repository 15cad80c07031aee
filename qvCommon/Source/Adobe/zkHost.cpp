/*
 * Fills the host information for the Dunmarrow product on top of the oltHost base. Construction
 * runs in three steps: the base stores the host and its first credit, UpdateHostInfo writes the
 * product fields, and SetupAfterDerivedHostInfo derives the rest from both.
 */
#include "Adobe/zkHost.h"

#include "Adobe/Dunmarrow_Logo.h"
#include "String/qvUtf8String.h"
#include "qvConfig/QvConfig.h"

namespace {

// The maker's own addresses sit under a reserved domain until the real site exists.
const char* const kProductUrl = "https://www.tessivane.example/Dunmarrow/";
const char* const kUserGuideUrl = "https://www.tessivane.example/Dunmarrow/User_Guide/#User-Guide";
const char* const kChangelogZipUrl = "https://www.tessivane.example/Changelog_Dunmarrow.zip";
const char* const kContactUrl = "https://www.tessivane.example/contact/";

} // namespace

zkHost::zkHost(QV_PLUGIN plugin, OQN_HOST host, bool skipAppOnInit) : oltHost(plugin, host, skipAppOnInit) {
    zkHost::UpdateHostInfo();
    // Has to come last: the short title is built from productName and productKind, which the call
    // above sets.
    SetupAfterDerivedHostInfo();
}

void zkHost::UpdateHostInfo() {
    buildNumber = 316;
    productName = qvUtf8String("Dunmarrow").ToWstring();
    // The version is read from g_config at this moment, so the configuration has to be filled
    // before a host is constructed.
    productVersion = g_config.productVersion.toWstring();
    productNameAndVersion = productName + L" " + productVersion;
    productUrl = qvUtf8String(kProductUrl).ToWstring();
    // Kind 3 makes the short title the bare product name, without " for " and the host name.
    productKind = 3;
    userGuideUrl = kUserGuideUrl;
    changelogZipName = "Changelog_Dunmarrow.zip";
    changelogTextName = "Dunmarrow.txt";
    changelogZipUrl = kChangelogZipUrl;
    contactUrl = kContactUrl;
    logoPng = Dunmarrow_Logo_data;
    logoPngSize = Dunmarrow_Logo_size;
    credits.push_back({"Blackmagic RAW SDK", "blackmagicdesign.com", "https://www.blackmagicdesign.com/"});
    credits.push_back({"RED R3DRAW SDK", "red.com", "https://www.red.com/"});
    credits.push_back({"FFmpeg", "ffmpeg.org", "https://ffmpeg.org/"});
}
