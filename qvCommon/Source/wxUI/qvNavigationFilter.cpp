/*
 * Decides whether an embedded web view may open a link. The link and the guide address are split
 * by parse into scheme, host and path; the link passes if it lies below the guide or belongs to
 * one of the listed outside services. A few inline forms pass before any parsing.
 */
#include "wxUI/qvNavigationFilter.h"

#include <algorithm>
#include <cctype>

namespace {

// The outside services the user guide embeds.
const char* const kAnalyticsHost = "www.googletagmanager.com";
const char* const kVideoHost = "www.youtube.com";
const char* const kVideoEmbedPath = "/embed/";
const char* const kSocialDomain = "facebook.com";
const char* const kSocialTrackingPath = "/tr";

struct ParsedUrl {
    std::string scheme;
    std::string host;
    std::string path;
    bool valid = false;
};

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// scheme "://" [user "@"] host [":" port] path; the path keeps its query and fragment.
ParsedUrl parse(const std::string& url) {
    ParsedUrl parsed;
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos || schemeEnd == 0) {
        return parsed;
    }
    parsed.scheme = lower(url.substr(0, schemeEnd));
    const size_t authorityStart = schemeEnd + 3;
    const size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    std::string authority = url.substr(authorityStart, authorityEnd - authorityStart);
    // The host begins after the last '@', whatever the user part before it holds.
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        authority = authority.substr(at + 1);
    }
    const size_t colon = authority.find(':');
    parsed.host = lower(authority.substr(0, colon));
    parsed.path = authorityEnd == std::string::npos ? "/" : url.substr(authorityEnd);
    // A query or fragment directly after the host gets a slash in front, so prefix tests on the
    // path still work.
    if (!startsWith(parsed.path, "/")) {
        parsed.path = "/" + parsed.path;
    }
    parsed.valid = !parsed.host.empty();
    return parsed;
}

// Scheme and host were lower-cased by parse, so case matters only in the path.
bool belowPrefix(const ParsedUrl& prefix, const ParsedUrl& link) {
    return prefix.valid && link.valid && prefix.scheme == link.scheme && prefix.host == link.host &&
           startsWith(link.path, prefix.path);
}

bool isOutsideService(const ParsedUrl& link) {
    if (!link.valid || link.scheme != "https") {
        return false;
    }
    if (link.host == kAnalyticsHost) {
        return true;
    }
    if (link.host == kVideoHost && startsWith(link.path, kVideoEmbedPath)) {
        return true;
    }
    const std::string domain = kSocialDomain;
    // The dot in front of the domain keeps out longer names that merely end in the same letters.
    // The size test comes first so that the offset cannot wrap below zero: a host of 14 characters
    // against the domain's 12 compares from offset 1.
    const bool socialHost = link.host == domain || (link.host.size() > domain.size() &&
                                                    link.host.compare(link.host.size() - domain.size() - 1,
                                                                      std::string::npos, "." + domain) == 0);
    return socialHost && startsWith(link.path, kSocialTrackingPath);
}

} // namespace

bool qvNavigationAllowedInWebView(const std::string& userGuideUrl, const std::string& url) {
    const std::string prefix = userGuideUrl.substr(0, userGuideUrl.find('#'));
    // With no guide address there is nothing to compare against, and every link passes.
    if (prefix.empty()) {
        return true;
    }
    // Tested on the raw text because javascript: and about:blank have no "://", so parse would
    // mark them invalid.
    for (const char* inline_ : {"res://", "javascript:", "about:blank"}) {
        if (startsWith(url, inline_)) {
            return true;
        }
    }
    const ParsedUrl link = parse(url);
    return belowPrefix(parse(prefix), link) || isOutsideService(link);
}
