/*
 * Checks how request members are read from a cJSON object under a key or, when that key is absent,
 * an alternative one. A missing number reads as -1 and a missing string as null. A member of the
 * wrong type makes GetInt and GetDouble throw, while GetString returns null.
 */
#include "fftrim/RequestKeys.h"

#include "fftrim/Exception.h"
#include "support/EngineRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using dmtest::JsonDocument;

JsonDocument parse(const char* text) {
    return JsonDocument(cJSON_Parse(text));
}

// A plain function pointer is enough because the lambdas passed in capture nothing. The text
// returned without a throw equals no expected message.
std::string failureOf(void (*read)(const cJSON*), const cJSON* object) {
    try {
        read(object);
    } catch (const Exception& e) {
        return e.message;
    }
    return "no failure";
}

struct IntCase {
    const char* json;
    int64_t value;
};

} // namespace

TEST(RequestKeys, IntegersFromNumbersAndDigitStrings) {
    // Numbers are cut toward zero (3.9 gives 3, -2.7 gives -2) and held to the int64_t limits.
    // Strings may hold digits only, so "-5" reads as -1, the same as a missing key, although the
    // number -5 would be accepted.
    const IntCase cases[] = {
        {"{}", -1},
        {"{\"k\": 120}", 120},
        {"{\"k\": 3.9}", 3},
        {"{\"k\": -2.7}", -2},
        {"{\"k\": 1e30}", std::numeric_limits<int64_t>::max()},
        {"{\"k\": -1e30}", std::numeric_limits<int64_t>::min()},
        {"{\"k\": \"120\"}", 120},
        {"{\"k\": \"007\"}", 7},
        {"{\"k\": \"99999999999999999999\"}", std::numeric_limits<int64_t>::max()},
        {"{\"k\": \"-5\"}", -1},
        {"{\"k\": \"12a\"}", -1},
        {"{\"k\": \" 1\"}", -1},
        {"{\"k\": \"\"}", -1},
        {"{\"alt\": 8}", 8},
        {"{\"alt\": 8, \"k\": 9}", 9},
    };
    for (const IntCase& c : cases) {
        const JsonDocument object = parse(c.json);
        EXPECT_EQ(GetInt(object.get(), "k", "alt"), c.value) << c.json;
    }
}

TEST(RequestKeys, OtherTypesFailWithBothKeyNames) {
    JsonDocument object = parse("{\"k\": true, \"d\": \"1.5\", \"s\": 4}");
    EXPECT_EQ(failureOf([](const cJSON* o) { GetInt(o, "k", "alt"); }, object.get()),
              "k/alt is not integer.");
    EXPECT_EQ(failureOf([](const cJSON* o) { GetInt(o, "k"); }, object.get()), "k/(null) is not integer.");
    // Unlike GetInt, GetDouble does not accept a number written as a string.
    EXPECT_EQ(failureOf([](const cJSON* o) { GetDouble(o, "d"); }, object.get()), "d/(null) is not double.");
    // A JSON null counts as present with the wrong type, so it fails instead of reading as
    // missing.
    object = parse("{\"k\": [1], \"d\": null}");
    EXPECT_EQ(failureOf([](const cJSON* o) { GetInt(o, "k", "alt"); }, object.get()),
              "k/alt is not integer.");
    EXPECT_EQ(failureOf([](const cJSON* o) { GetDouble(o, "x", "d"); }, object.get()), "x/d is not double.");
}

TEST(RequestKeys, DoublesAndStrings) {
    const JsonDocument object = parse("{\"t\": 2.5, \"s\": \"text\", \"n\": 4, \"alt\": \"other\"}");
    EXPECT_EQ(GetDouble(object.get(), "t"), 2.5);
    EXPECT_EQ(GetDouble(object.get(), "missing"), -1.0);
    EXPECT_STREQ(GetString(object.get(), "s"), "text");
    EXPECT_EQ(GetString(object.get(), "n"), nullptr);
    EXPECT_EQ(GetString(object.get(), "n", "alt"), nullptr) << "the alternative is read only without the key";
    EXPECT_STREQ(GetString(object.get(), "missing", "alt"), "other");
    EXPECT_EQ(GetString(object.get(), "missing"), nullptr);
}
