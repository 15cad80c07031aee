/*
 * Checks the tunables string built for glibc: the huge page setting is appended after a colon to
 * what is already there, while an existing hugetlb entry, whatever its value, gives an empty
 * result.
 */
#include "Platform/qvMallocTuning.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TunablesCase {
    const char* current;
    std::string expected;
};

TEST(qvMallocTuning, AddsHugePagesUnlessTheUserSetThem) {
    const TunablesCase cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1"},
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", ""},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", ""},
    };
    for (const TunablesCase& c : cases)
        EXPECT_EQ(qvMallocTuning::tunablesWithHugePages(c.current), c.expected)
            << (c.current ? c.current : "null");
}

} // namespace
