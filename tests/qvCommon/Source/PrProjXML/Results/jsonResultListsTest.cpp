/*
 * Checks that UniqueTextList and pushBackUniqueText, fed the same repeating texts, end up with
 * equal lists.
 */
#include "PrProjXML/Results/jsonResultLists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(UniqueTextList, KeepsFirstSeenOrderWithoutRepeatsShortAndLong) {
    for (const int distinct : {3, 16, 17, 60}) {
        std::vector<qvUtf8String> scanned;
        UniqueTextList list;
        for (int step = 0; step < 4 * distinct; ++step) {
            // 7 shares no factor with any of the four counts, so each text occurs exactly four
            // times.
            const qvUtf8String text(std::to_string((step * 7) % distinct));
            pushBackUniqueText(scanned, text);
            list.add(text);
        }
        EXPECT_EQ(list.items(), scanned) << distinct << " distinct texts";
        EXPECT_EQ(list.items().size(), static_cast<size_t>(distinct));
    }
}

} // namespace
