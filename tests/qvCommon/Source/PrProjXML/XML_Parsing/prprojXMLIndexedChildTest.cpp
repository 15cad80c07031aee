/*
 * Checks that parseChildIndex takes a leading integer as stoi does, and that readIndexedChild cuts
 * index and id from one line.
 */
#include "PrProjXML/XML_Parsing/prprojXMLIndexedChild.h"

#include <gtest/gtest.h>

namespace {

TEST(IndexedChild, ParseChildIndexReadsLikeStoi) {
    struct Case {
        const char* text;
        bool parsed;
        int value;
    };
    // Leading blanks, a sign and trailing text are accepted, but 2147483648 is one past the
    // largest 32-bit int and fails.
    const Case cases[] = {
        {"0", true, 0},
        {"12", true, 12},
        {" \t7", true, 7},
        {"+3", true, 3},
        {"-4", true, -4},
        {"2z", true, 2},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 99},
        {"", false, 99},
        {"x1", false, 99},
        {"-", false, 99},
        {"+-1", false, 99},
        {" ", false, 99},
        {"99999999999999999999999", false, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // 99 is a marker: failed cases expect it back, which proves the output is left alone.
        int value = 99;
        EXPECT_EQ(prprojXML::parseChildIndex(c.text, value), c.parsed);
        EXPECT_EQ(value, c.value);
    }
}

TEST(IndexedChild, ReadIndexedChildCutsIndexAndId) {
    const auto child =
        prprojXML::readIndexedChild("\t\t<Track Index=\"3\" ObjectURef=\"ab-c\"/>", "ObjectURef");
    EXPECT_EQ(child.indexText, "3");
    EXPECT_EQ(child.childId, "ab-c");
    // The index is present, but without the requested id attribute both texts come back empty.
    const auto other = prprojXML::readIndexedChild("<Track Index=\"3\" ObjectURef=\"ab-c\"/>", "ObjectRef");
    EXPECT_EQ(other.indexText, "");
    EXPECT_EQ(other.childId, "");
}

} // namespace
