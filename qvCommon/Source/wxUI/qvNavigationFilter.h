#pragma once

#include <string>

// Whether the popup's web view may follow a link itself; every other link goes to the browser.
// Links below the user guide's page (its address up to the first "#") stay, and so do a few
// script, blank and outside-service addresses; hosts and paths are compared as parsed, never as
// a substring anywhere in the link.
bool qvNavigationAllowedInWebView(const std::string& userGuideUrl, const std::string& url);
