/*
 * Feeds QvJsonText::parse with tables of accepted and refused texts, then checks the compact and
 * pretty writers, partly by reading their output back. Numbers are compared by kind and exact
 * bits, not by closeness. The writing tests also capture the log, because a repaired string shows
 * up both in the output and as a warning.
 */
#include "Utils/QvJsonText.h"

#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using namespace std::string_literals;

namespace {

// A depth of 2 gives [[]], so the innermost array is empty and depth counts the brackets alone.
std::string nested(size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// A depth of 2 gives {"a":{"a":1}}; the innermost value is a number and adds no level.
std::string nestedObjects(size_t depth) {
    std::string text;
    for (size_t i = 0; i < depth; ++i)
        text += "{\"a\":";
    return text + "1" + std::string(depth, '}');
}

// A failed write is recorded as a test failure but does not stop the caller, which then gets
// whatever text was produced. The string is built from the buffer's size, so its content is not
// cut at a NUL.
std::string compact(const rapidjson::Value& value) {
    rapidjson::StringBuffer out;
    EXPECT_TRUE(QvJsonText::writeCompact(value, out));
    return std::string(out.GetString(), out.GetSize());
}

// The outcome expected for one number text. Refused means that parse itself returns false; the
// others choose which accessor the value is checked through.
enum class Kind { Refused, Int64, Uint64, Double };

} // namespace

// ---- Reading ----

TEST(QvJsonTextParse, RefusesNulDepthAndNumbersItCannotRead) {
    // The texts are std::string and two literals carry the s suffix, so bytes after an embedded
    // NUL still reach the parser. With a plain literal, the text with a NUL after the root would
    // end at the closing brace and be valid JSON.
    const struct {
        const char* name;
        std::string text;
        bool accepted;
    } cases[] = {
        {"131,000 nested arrays", nested(131000), false},
        {"131,000 nested objects", nestedObjects(131000), false},
        {"nesting at the limit", nested(QvJsonText::kMaxDepth), true},
        {"one level beyond the limit", nested(QvJsonText::kMaxDepth + 1), false},
        {"objects at the limit", nestedObjects(QvJsonText::kMaxDepth), true},
        {"objects beyond the limit", nestedObjects(QvJsonText::kMaxDepth + 1), false},
        {"deep but unclosed", std::string(200000, '['), false},
        {"NUL after the root", "{\"a\": 1}\0garbage"s, false},
        {"NUL before the root", "\0{}"s, false},
        {"NUL escaped in a string", R"({"path": "p.prproj\u0000.bak"})", false},
        {"NUL escaped in a key", R"({"pa\u0000th": "p.prproj"})", false},
        {"other escapes", R"({"path": "a\u0001\tb\u00e9"})", true},
        {"empty text", "", false},
        {"white space only", " ", false},
        {"null root", "null", true},
    };
    for (const auto& c : cases) {
        rapidjson::Document document;
        // Starts as an object so that the null check below proves something: a failed parse has to
        // clear what the document held before.
        document.SetObject();
        EXPECT_EQ(QvJsonText::parse(c.text, document), c.accepted) << c.name;
        if (!c.accepted) {
            EXPECT_TRUE(document.IsNull()) << c.name;
        }
    }
}

TEST(QvJsonTextParse, NumbersReadAsTheyAreWrittenOrAreRefused) {
    // Integers that fit 64 bits must stay integers. 9007199254740993 is 2^53 + 1, which no double
    // can hold, so it is expected back digit for digit, while the same number written with .0
    // becomes a double and rounds to 9007199254740992.
    const struct {
        std::string text;
        Kind kind;
        double value; // for doubles; integers are checked through their text
    } cases[] = {
        // Misread or undefined behaviour under RapidJSON's full-precision parse.
        {"0e307", Kind::Double, 0.0},
        {"1844674407370955161592", Kind::Double, 1844674407370955161592.0},
        {std::string(100, '1') + "e308", Kind::Refused, 0},
        {"4.363331e308", Kind::Refused, 0},
        // The double range and its edges.
        {"1.7976931348623157e308", Kind::Double, std::numeric_limits<double>::max()},
        {"1.7976931348623159e308", Kind::Refused, 0},
        {"-1e400", Kind::Refused, 0},
        {"4.9406564584124654e-324", Kind::Double, std::numeric_limits<double>::denorm_min()},
        {"1e-400", Kind::Double, 0.0},
        {"2.2250738585072011e-308", Kind::Double, 2.2250738585072011e-308},
        {"0.1", Kind::Double, 0.1},
        {"2604.7954545454545", Kind::Double, 2604.7954545454545},
        {"9007199254740993", Kind::Uint64, 0},
        {"9007199254740993.0", Kind::Double, 9007199254740992.0},
        {"5e0", Kind::Double, 5.0},
        {"-0", Kind::Int64, 0},
        {"-0.0", Kind::Double, -0.0},
        {"18446744073709551615", Kind::Uint64, 0},
        {"18446744073709551616", Kind::Double, 18446744073709551616.0},
        {"-9223372036854775808", Kind::Int64, 0},
        {"-9223372036854775809", Kind::Double, -9223372036854775808.0},
        {"0." + std::string(400, '0') + "1", Kind::Double, 0.0},
        {"1" + std::string(400, '0'), Kind::Refused, 0},
        {"01", Kind::Refused, 0},
        {"1.", Kind::Refused, 0},
        {".5", Kind::Refused, 0},
        {"1e", Kind::Refused, 0},
        {"NaN", Kind::Refused, 0},
        {"Infinity", Kind::Refused, 0},
    };
    for (const auto& c : cases) {
        rapidjson::Document document;
        // The number is parsed as the only element of an array, so a closing bracket follows it
        // instead of the end of the text.
        const bool accepted = QvJsonText::parse("[" + c.text + "]", document);
        ASSERT_EQ(accepted, c.kind != Kind::Refused) << c.text;
        if (!accepted)
            continue;
        const rapidjson::Value& number = document[0];
        switch (c.kind) {
        case Kind::Int64:
            EXPECT_TRUE(number.IsInt64() && !number.IsDouble()) << c.text;
            // Integers have no negative zero, so "-0" comes back as plain 0. Every other integer
            // must print exactly as it was written.
            EXPECT_EQ(std::to_string(number.GetInt64()), c.text == "-0" ? "0" : c.text);
            break;
        case Kind::Uint64:
            EXPECT_TRUE(number.IsUint64() && !number.IsDouble()) << c.text;
            EXPECT_EQ(std::to_string(number.GetUint64()), c.text);
            break;
        default:
            EXPECT_TRUE(number.IsDouble()) << c.text;
            // Comparing bits tells -0.0 from 0.0, which == would treat as equal, and allows no
            // rounding error in the last place.
            EXPECT_EQ(std::bit_cast<uint64_t>(number.GetDouble()), std::bit_cast<uint64_t>(c.value))
                << c.text;
        }
    }
}

TEST(QvJsonTextParse, IntegersKeepTheirNarrowestKinds) {
    // 4000000000 is above the int limit of 2147483647 but fits 32 unsigned bits, and -3000000000
    // is below the int minimum and so needs 64 bits.
    rapidjson::Document document;
    ASSERT_TRUE(QvJsonText::parse("[1, -5, 4000000000, -3000000000]", document));
    EXPECT_TRUE(document[0].IsInt() && document[0].IsUint());
    EXPECT_TRUE(document[1].IsInt() && !document[1].IsUint());
    EXPECT_TRUE(document[2].IsUint() && !document[2].IsInt());
    EXPECT_TRUE(document[3].IsInt64() && !document[3].IsInt());
}

// Every finite double the writers print reads back as the same bits.
TEST(QvJsonTextParse, WrittenDoublesReadBackExactly) {
    // The fixed seed yields the same sequence on each run, so a mismatch can be reproduced.
    std::mt19937_64 random(16);
    rapidjson::Document written;
    written.SetArray();
    // The edges go in first because random patterns would hardly ever hit them.
    for (const double edge : {std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                              std::numeric_limits<double>::denorm_min(), -0.0, 0.1, 2604.7954545454545})
        written.PushBack(edge, written.GetAllocator());
    while (written.Size() < 200000) {
        // Reinterpreting random bits spreads the values over all exponents and both signs,
        // subnormals included. Infinities and NaN are skipped since JSON has no form for them, and
        // the loop runs until 200000 values are stored.
        const double value = std::bit_cast<double>(random());
        if (std::isfinite(value))
            written.PushBack(value, written.GetAllocator());
    }
    rapidjson::Document read;
    ASSERT_TRUE(QvJsonText::parse(compact(written), read));
    ASSERT_EQ(read.Size(), written.Size());
    // Mismatches are counted and checked once, so a broken reader gives one failure instead of up
    // to 200000.
    size_t mismatches = 0;
    for (rapidjson::SizeType i = 0; i < written.Size(); ++i)
        mismatches +=
            std::bit_cast<uint64_t>(read[i].GetDouble()) != std::bit_cast<uint64_t>(written[i].GetDouble());
    EXPECT_EQ(mismatches, 0u);
}

// ---- Writing ----

TEST(QvJsonTextWrite, InvalidUtf8IsReplacedAndTheFieldLogged) {
    dmtest::LogCapture log(QV_LOG_WARN);
    rapidjson::Document document;
    ASSERT_TRUE(QvJsonText::parse(R"({"media": [{"name": "ok"}, {"name": "x"}], "list": ["y"], "fine": "é"})",
                                  document));
    // The bad bytes are set after parsing, directly in the tree. 0xFF can never occur in UTF-8,
    // 0xC3 opens a two-byte character that the string's end cuts off, and E2 82 below is a
    // three-byte character without its last byte.
    document["media"][1]["name"].SetString("x\xFFy\xC3", document.GetAllocator());
    document["list"][0].SetString("\xE2\x82", document.GetAllocator());
    rapidjson::Value key("k\x80", document.GetAllocator());
    // AddMember moves the key into the document and leaves the local value null, so key must not
    // be used after this.
    document.AddMember(key, "v", document.GetAllocator());

    // Each bad byte here becomes its own U+FFFD (EF BF BD), so the truncated E2 82 turns into two
    // of them. The valid é passes through unchanged as C3 A9.
    EXPECT_EQ(compact(document), "{\"media\":[{\"name\":\"ok\"},{\"name\":\"x\xEF\xBF\xBDy\xEF\xBF\xBD\"}],"
                                 "\"list\":[\"\xEF\xBF\xBD\xEF\xBF\xBD\"],\"fine\":\"\xC3\xA9\","
                                 "\"k\xEF\xBF\xBD\":\"v\"}");
    rapidjson::StringBuffer pretty;
    ASSERT_TRUE(QvJsonText::writePretty(document, pretty));
    EXPECT_THAT(std::string(pretty.GetString()),
                testing::HasSubstr("\"name\": \"x\xEF\xBF\xBDy\xEF\xBF\xBD\""));
    // The document keeps its bytes.
    EXPECT_EQ(std::string(document["media"][1]["name"].GetString()), "x\xFFy\xC3");
    // One line per repaired value and write, each naming the field.
    const std::string badKey = "\"k\xEF\xBF\xBD\"";
    // The first three entries come from the compact write and the last three from the pretty one,
    // in document order. Array positions are left out of the path: the name in the second media
    // item is logged as media.name, and a string directly in an array takes the array's name. Two
    // bad bytes in one value still give one line.
    const std::vector<std::string> fields = {"\"media.name\"", "\"list\"", badKey,
                                             "\"media.name\"", "\"list\"", badKey};
    std::vector<std::string> expected;
    for (const std::string& field : fields)
        expected.push_back("Invalid UTF-8 in " + field + " written as U+FFFD");
    EXPECT_EQ(log.messages(), expected);
}

// A string at the root has no field around it but is repaired all the same. Infinity has no JSON
// form, so the write reports failure instead of making up a value.
TEST(QvJsonTextWrite, RootStringAndUnwritableNumbers) {
    rapidjson::Document text;
    text.SetString("\xFF");
    EXPECT_EQ(compact(text), "\"\xEF\xBF\xBD\"");
    rapidjson::Document infinite;
    infinite.SetDouble(std::numeric_limits<double>::infinity());
    rapidjson::StringBuffer out;
    EXPECT_FALSE(QvJsonText::writeCompact(infinite, out));
}
