/*
 * Checks the rule that decides whether the built-in web view may follow a link itself, given the
 * address of the guide it shows. A table pairs addresses with the expected answer, and a second
 * test covers a guide that leaves nothing to compare with.
 */
#include "wxUI/qvNavigationFilter.h"

#include <gtest/gtest.h>

namespace {

// The anchor takes no part in the comparison: the same page passes with another anchor or with
// none.
const char* const kGuide = "https://www.tessivane.example/Dunmarrow/User_Guide/#User-Guide";

TEST(qvNavigationFilter, LinksBelowTheGuideAndInlineAddressesStay) {
    // Scheme, host and path must match from the start. Letter case is ignored in the host but not
    // in the path. The guide's address inside a query, a longer host name or the part before "@"
    // does not count.
    const struct {
        const char* url;
        // Some outside addresses pass as well, though often for certain paths only: a YouTube
        // embed is allowed and a watch page is not.
        bool allowed;
    } cases[] = {
        {"https://www.tessivane.example/Dunmarrow/User_Guide/#Other", true},
        {"https://www.tessivane.example/Dunmarrow/User_Guide/", true},
        {"https://www.tessivane.example/Dunmarrow/User_Guide/page2.html", true},
        {"https://WWW.TESSIVANE.EXAMPLE/Dunmarrow/User_Guide/x", true},
        {"http://www.tessivane.example/Dunmarrow/User_Guide/", false},
        {"https://www.tessivane.example/", false},
        {"https://www.tessivane.example/dunmarrow/user_guide/", false},
        {"https://evil.example/?next=https://www.tessivane.example/Dunmarrow/User_Guide/", false},
        {"https://www.tessivane.example.evil.example/Dunmarrow/User_Guide/", false},
        {"https://www.tessivane.example@evil.example/Dunmarrow/User_Guide/", false},
        {"javascript:void(0)", true},
        {"about:blank#x", true},
        {"res://ieframe.dll/x", true},
        {"https://x.example/javascript:", false},
        {"https://www.googletagmanager.com", true},
        {"https://www.googletagmanager.com/gtag/js", true},
        {"http://www.googletagmanager.com", false},
        {"https://www.youtube.com/embed/abc", true},
        {"https://www.youtube.com/watch?v=abc", false},
        {"https://www.facebook.com/tr?id=1", true},
        {"https://facebook.com/tr/", true},
        {"https://www.facebook.com/tessivane", false},
        {"https://evil.example/www.facebook.com/tr", false},
        {"https://notfacebook.com/tr", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qvNavigationAllowedInWebView(kGuide, c.url), c.allowed) << c.url;
    }
}

TEST(qvNavigationFilter, EmptyGuideAllowsEverything) {
    EXPECT_TRUE(qvNavigationAllowedInWebView("", "https://anything.example/"));
    // Once the anchor is cut off nothing remains, so this guide behaves like an empty one.
    EXPECT_TRUE(qvNavigationAllowedInWebView("#only-anchor", "https://anything.example/"));
}

} // namespace
