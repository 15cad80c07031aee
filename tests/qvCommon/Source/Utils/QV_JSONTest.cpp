/*
 * Exercises a JSON document class built on RapidJSON: parsing files and text, typed reads, cursors
 * over members and elements, building, and writing to disk. Getters return 0 when the value was
 * read, 1 when it is of the wrong kind or range, and 2 when there is no such member. Containers
 * are moved rather than copied, both into and out of the document, so a value handed over is spent
 * and the order of calls matters. Many tests therefore serialise the document afterwards to see
 * what was left in it. Writing tests also look at the folder, where a failed write may leave
 * nothing new.
 */
#include "Utils/QV_JSON.h"

#include "support/FileContent.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <limits>
#include <optional>
#include <sys/resource.h>

using namespace std::string_literals;

namespace {

using dmtest::readFile;
using dmtest::writeFile;

// Counts what lies directly in the folder, so a temporary file left by a failed write shows up as
// one entry too many.
size_t entryCount(const std::string& folder) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// A document read from text; the test fails when it does not parse.
class ParsedJson : public QV_JSON {
public:
    // A googletest ASSERT cannot be used in a constructor, so a failed parse is recorded with
    // EXPECT and the test carries on with the document as it is.
    explicit ParsedJson(const std::string& json) { EXPECT_EQ(readJSONStr(json), QV_JSON_NO_ERROR) << json; }
};

} // namespace

// ---- Reading ----

TEST(QvJsonRead, FileOutcomes) {
    // The number rows mark a border. 0e307 is zero whatever its exponent, and
    // 1844674407370955161592 fits no 64-bit integer but is still a finite double, so both parse;
    // 4.363331e308 exceeds the largest double, about 1.8e308, and is refused. A NUL is refused
    // both raw behind the root and as an escape inside a string.
    dmtest::TempDir dir;
    std::filesystem::create_directory(dir.file("folder"));
    const struct {
        const char* name;
        std::optional<std::string> content; // none: no file of that name is written
        QV_JSON_ERR expected;
    } cases[] = {
        {"missing.json", std::nullopt, QV_JSON_NOT_FOUND},
        {"folder", std::nullopt, QV_JSON_ERROR_READING},
        {"empty.json", "", QV_JSON_ERROR_SYNTAX},
        {"complete.json", "{\"a\": [1, 2]}", QV_JSON_NO_ERROR},
        {"bom.json", "\xEF\xBB\xBF{\"a\": 1}", QV_JSON_ERROR_SYNTAX},
        {"comment.json", "{\"a\": 1} // note", QV_JSON_ERROR_SYNTAX},
        {"trailingComma.json", "{\"a\": 1,}", QV_JSON_ERROR_SYNTAX},
        {"twoRoots.json", "{} {}", QV_JSON_ERROR_SYNTAX},
        {"nan.json", "{\"a\": NaN}", QV_JSON_ERROR_SYNTAX},
        // What the parser would have read wrongly, or not survived.
        {"deep.json", std::string(131000, '[') + std::string(131000, ']'), QV_JSON_ERROR_SYNTAX},
        {"nulAfterRoot.json", "{\"a\": 1}\0garbage"s, QV_JSON_ERROR_SYNTAX},
        {"nulInPath.json", R"({"path": "p.prproj\u0000.bak"})", QV_JSON_ERROR_SYNTAX},
        {"zeroExponent.json", "{\"a\": 0e307}", QV_JSON_NO_ERROR},
        {"hugeInteger.json", "{\"a\": 1844674407370955161592}", QV_JSON_NO_ERROR},
        {"hundredDigits.json", "{\"a\": " + std::string(100, '9') + "e308}", QV_JSON_ERROR_SYNTAX},
        {"beyondMax.json", "{\"a\": 4.363331e308}", QV_JSON_ERROR_SYNTAX},
    };
    for (const auto& c : cases) {
        // An empty string still creates a file, and only nullopt creates none; this is what
        // separates empty.json from missing.json.
        if (c.content) {
            writeFile(dir.file(c.name), *c.content);
        }
        QV_JSON json;
        EXPECT_EQ(json.readJSONFile(qvUtf8String(dir.file(c.name))), c.expected) << c.name;
    }
}

// Tab, carriage return and line feed go before parsing, even inside a string, where strict JSON
// would refuse them: a, tab, b, CR, LF, c reads as abc.
TEST(QvJsonRead, RawControlBytesAreDropped) {
    dmtest::TempDir dir;
    const std::string path = dir.file("raw.json");
    writeFile(path, "{\"s\": \"a\tb\r\nc\",\n\"e\": \"x\\ty\"}"s);
    QV_JSON json;
    ASSERT_EQ(json.readJSONFile(qvUtf8String(path)), QV_JSON_NO_ERROR);
    qvUtf8String value;
    ASSERT_EQ(json.getString(json.document, "s", value), 0);
    EXPECT_EQ(value, "abc");
    ASSERT_EQ(json.getString(json.document, "e", value), 0);
    EXPECT_EQ(value, "x\ty"); // an escaped tab is not a raw one
    // text holds the input after the bytes were dropped; even the line break between the two
    // members is gone from it.
    EXPECT_EQ(json.text.Str().find('\n'), std::string::npos);
}

// The two failures leave different states. A file that cannot be opened is noticed before the
// document is touched, so a still reads 1. Text that breaks off has already replaced the old
// document, and on the null root the same getter returns 2.
TEST(QvJsonRead, FailedParseLeavesNullRootAndFailedOpenLeavesDocument) {
    ParsedJson json("{\"a\": 1}");
    EXPECT_EQ(json.readJSONFile("/nonexistent/folder/x.json"), QV_JSON_NOT_FOUND);
    int32_t a = 0;
    // The first argument is the object to search. Passing json itself means its root, the same as
    // json.document.
    EXPECT_EQ(json.getInt(json, "a", a), 0);
    EXPECT_EQ(a, 1);

    EXPECT_EQ(json.readJSONStr("{\"a\": "), QV_JSON_ERROR_SYNTAX);
    EXPECT_TRUE(json.document.IsNull());
    EXPECT_EQ(json.getInt(json, "a", a), 2);
}

TEST(QvJsonRead, ErrorTexts) {
    const struct {
        uint8_t code;
        const char* text;
    } cases[] = {{0, "No Error"},
                 {1, "Error JSON Syntax"},
                 {2, "Not Found"},
                 {3, "Error Reading"},
                 {4, "Error Writing"},
                 {5, "Unexpected Json Error"},
                 {255, "Unexpected Json Error"}};
    for (const auto& c : cases) {
        // The cast to int makes a failure print the code as a number; a uint8_t would be streamed
        // as a character.
        EXPECT_EQ(QV_JSON::getJsonErrMsg(static_cast<QV_JSON_ERR>(c.code)), c.text) << int(c.code);
    }
}

// ---- Getters ----

class QvJsonGetters : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so every test gets a freshly parsed copy. The
    // numbers sit between types: 4000000000 fits uint32_t but not int32_t, max64 fits only
    // uint64_t, and 5.0 and 1e3 are stored as doubles although their values are whole.
    ParsedJson json{R"({"s": "text", "b": true, "one": 1, "neg": -5, "u32": 4000000000,
        "max64": 18446744073709551615, "min64": -9223372036854775808, "five": 5, "fiveDouble": 5.0,
        "exp": 1e3, "half": 0.5, "huge": 1e300, "dup": 1, "dup": 2, "nul": null})"};
};

TEST_F(QvJsonGetters, IntegerKindsNeedTheirRepresentation) {
    const uint64_t untouched64 = 77;
    const struct {
        const char* key;
        int expected;
        uint64_t value; // checked on 0
    } uint64Cases[] = {{"max64", 0, UINT64_MAX},
                       {"five", 0, 5},
                       {"fiveDouble", 1, 0},
                       {"exp", 1, 0},
                       {"neg", 1, 0},
                       {"s", 1, 0},
                       {"missing", 2, 0}};
    for (const auto& c : uint64Cases) {
        uint64_t out = untouched64;
        EXPECT_EQ(json.getUint64(json, c.key, out), c.expected) << c.key;
        EXPECT_EQ(out, c.expected == 0 ? c.value : untouched64) << c.key;
    }

    int64_t i64 = 0;
    // 18446744073709551615 lies above INT64_MAX, so it is refused rather than wrapped to a
    // negative number.
    EXPECT_EQ(json.getInt64(json, "max64", i64), 1);
    EXPECT_EQ(json.getInt64(json, "min64", i64), 0);
    EXPECT_EQ(i64, INT64_MIN);

    int32_t i32 = 9;
    EXPECT_EQ(json.getInt(json, "u32", i32), 1);
    EXPECT_EQ(json.getInt(json, "neg", i32), 0);
    EXPECT_EQ(i32, -5);

    uint32_t u32 = 9;
    EXPECT_EQ(json.getUint(json, "neg", u32), 1);
    EXPECT_EQ(json.getUint(json, "u32", u32), 0);
    EXPECT_EQ(u32, 4000000000u);
}

TEST_F(QvJsonGetters, BooleansStringsAndNumbers) {
    bool flag = false;
    // getBool refuses the number 1. getBoolInt is its counterpart: it refuses true and accepts a
    // number, with -5 leaving the flag true.
    EXPECT_EQ(json.getBool(json, "one", flag), 1);
    EXPECT_EQ(json.getBool(json, "b", flag), 0);
    EXPECT_TRUE(flag);
    EXPECT_EQ(json.getBoolInt(json, "b", flag), 1);
    flag = true;
    EXPECT_EQ(json.getBoolInt(json, "neg", flag), 0);
    EXPECT_TRUE(flag);

    double d = 0;
    // A whole number is accepted as a double, unlike the reverse; null is no number and gives 1.
    EXPECT_EQ(json.getDouble(json, "five", d), 0);
    EXPECT_EQ(d, 5.0);
    EXPECT_EQ(json.getDouble(json, "nul", d), 1);

    float f = 0;
    EXPECT_EQ(json.getFloat(json, "half", f), 0);
    EXPECT_EQ(f, 0.5f);
    // 1e300 is far above the float maximum of about 3.4e38, yet the read succeeds and yields
    // infinity. A caller that needs a finite value has to check for it.
    EXPECT_EQ(json.getFloat(json, "huge", f), 0);
    EXPECT_EQ(f, std::numeric_limits<float>::infinity());

    qvUtf8String text = "untouched";
    EXPECT_EQ(json.getString(json, "one", text), 1);
    EXPECT_EQ(json.getString(json, "missing", text), 2);
    EXPECT_EQ(text, "untouched");
}

// Lookup stops at the first member with the name, so dup gives 1 and not 2. The key counts only up
// to its first NUL, so the seven bytes one, NUL, zzz find the member "one".
TEST_F(QvJsonGetters, DuplicateKeyReadsFirstAndKeyStopsAtNul) {
    int32_t value = 0;
    EXPECT_EQ(json.getInt(json, "dup", value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(json.getInt(json, qvUtf8String("one\0zzz", 7), value), 0);
    EXPECT_EQ(value, 1);
}

// RapidJSON's own member lookup asserts that it is given an object. A null root and an array must
// therefore be recognised first and answered like a member that is not there.
TEST(QvJsonGetterTargets, NonObjectsHaveNoMembers) {
    QV_JSON fresh;
    ParsedJson array("[1, 2]");
    int32_t value = 0;
    rapidjson::Value out;
    EXPECT_EQ(fresh.getInt(fresh, "a", value), 2);
    EXPECT_EQ(array.getInt(array, "a", value), 2);
    EXPECT_EQ(fresh.getJSONObject(fresh.document, "a", out), 2);
}

// The return value tells whether the kind fits, but the value is moved out either way and null
// stays in its place. Asking for "arr" as an object gives 1 with the array in out, and asking
// again finds only the null. After a 1 the caller already holds the value and must not fetch it
// again. Only a key that does not exist leaves out alone.
TEST(QvJsonMovingGetters, MoveWhateverTheKind) {
    ParsedJson json(R"({"arr": [1, 2], "obj": {"x": 1}})");
    rapidjson::Value out(7);

    EXPECT_EQ(json.getJSONObject(json.document, "arr", out), 1);
    EXPECT_TRUE(out.IsArray());
    EXPECT_EQ(json.generateJsonFinalString(), R"({"arr":null,"obj":{"x":1}})");
    EXPECT_EQ(json.getJSONObject(json.document, "arr", out), 1);
    EXPECT_TRUE(out.IsNull());

    EXPECT_EQ(json.getJSONArray(json.document, "obj", out), 1);
    EXPECT_TRUE(out.IsObject());
    EXPECT_EQ(json.generateJsonFinalString(), R"({"arr":null,"obj":null})");

    ParsedJson other(R"({"obj": {"x": 1}, "arr": [3]})");
    EXPECT_EQ(other.getJSONObject(other.document, "obj", out), 0);
    int32_t x = 0;
    EXPECT_EQ(other.getInt(out, "x", x), 0);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(other.getJSONArray(other.document, "arr", out), 0);
    EXPECT_EQ(out.Size(), 1u);

    out.SetInt(7);
    EXPECT_EQ(other.getJSONArray(other.document, "missing", out), 2);
    EXPECT_EQ(out.GetInt(), 7);
}

// The vector is emptied once the member proves to be an array, then filled up to the first element
// that does not fit. From "a", 2, "b" it keeps only "a" and returns 1, so after a 1 the content
// may be partial. A member that is no array returns 1 as well but leaves the vector as it was.
TEST(QvJsonArrayGetters, WalkStopsAtFirstRejectedElement) {
    ParsedJson json(R"({"strs": ["a", 2, "b"], "empty": [], "notArray": "x", "floats": [0.5, 1, 2.5],
        "tooBig": [1e39], "uints": [1, 4294967295, -1], "ints": [-2147483648, 2147483648]})");

    std::vector<qvUtf8String> strings = {"old"};
    EXPECT_EQ(json.getStringArray(json, "strs", strings), 1);
    EXPECT_EQ(strings, std::vector<qvUtf8String>{"a"});
    EXPECT_EQ(json.getStringArray(json, "notArray", strings), 1);
    EXPECT_EQ(strings, std::vector<qvUtf8String>{"a"});
    EXPECT_EQ(json.getStringArray(json, "missing", strings), 2);
    EXPECT_EQ(json.getStringArray(json, "empty", strings), 0);
    EXPECT_TRUE(strings.empty());

    std::vector<float> floats;
    EXPECT_EQ(json.getFloatArray(json, "floats", floats), 1); // 1 is an integer, not a double
    EXPECT_EQ(floats, std::vector<float>{0.5f});
    // 1e39 does not fit a float and is refused here, whereas getFloat turns such a value into
    // infinity.
    EXPECT_EQ(json.getFloatArray(json, "tooBig", floats), 1);
    EXPECT_TRUE(floats.empty());

    std::vector<uint32_t> uints;
    EXPECT_EQ(json.getUintArray(json, "uints", uints), 1);
    EXPECT_EQ(uints, (std::vector<uint32_t>{1, 4294967295u}));

    std::vector<int32_t> ints;
    // -2147483648 is the lowest int32_t and is taken; 2147483648 is one above the highest and ends
    // the walk.
    EXPECT_EQ(json.getIntArray(json, "ints", ints), 1);
    EXPECT_EQ(ints, std::vector<int32_t>{INT32_MIN});
}

// The name of the first member is not asked for, and later members are not tried: f gives 2 from
// "a", not 0.5 from "b". The integer 2 is good enough for getFirstFloat, although getFloatArray
// refuses integers. An empty object gives 1.
TEST(QvJsonFirstMemberGetters, FirstMemberMustQualify) {
    ParsedJson json(R"({"none": {}, "f": {"a": 2, "b": 0.5}, "neg": {"a": -1}})");
    // These are references into the document, so they hold only while its members are not changed.
    const rapidjson::Value& none = json.document["none"];
    const rapidjson::Value& f = json.document["f"];
    const rapidjson::Value& neg = json.document["neg"];

    float fl = 0;
    EXPECT_EQ(json.getFirstFloat(none, fl), 1);
    EXPECT_EQ(json.getFirstFloat(f, fl), 0);
    EXPECT_EQ(fl, 2.0f);

    uint32_t u = 5;
    EXPECT_EQ(json.getFirstUint(neg, u), 1);
    EXPECT_EQ(u, 5u);
    int32_t i = 0;
    EXPECT_EQ(json.getFirstInt(neg, i), 0);
    EXPECT_EQ(i, -1);
}

// ---- Cursors ----

TEST(QvJsonCursors, MemberWalkMovesContainersOut) {
    // The cursor getters move a container out only when its kind fits, and leave an empty one of
    // the same kind behind instead of null. Trying object, then array, then string on one member
    // therefore loses nothing. The number 3 fits none of them and ends up as "other".
    ParsedJson json(R"({"o": {"x": 1}, "a": [1], "s": "t", "n": 3})");
    std::vector<std::string> seen;
    QV_JSON::MemberCursor it;
    ASSERT_EQ(json.getObjectIterator(json.document, it), 0);
    while (!json.isObjectIteratorEnded(json.document, it)) {
        qvUtf8String key;
        qvUtf8String text;
        rapidjson::Value value;
        if (json.getKeyAndObjectFromObjectIterator(it, key, value) == 0) {
            seen.push_back(key.Str() + "=object" + std::to_string(value.MemberCount()));
        } else if (json.getKeyAndArrayFromObjectIterator(it, key, value) == 0) {
            seen.push_back(key.Str() + "=array" + std::to_string(value.Size()));
        } else if (json.getKeyAndStringFromObjectIterator(it, key, text) == 0) {
            seen.push_back(key.Str() + "=" + text.Str());
        } else {
            seen.push_back("other");
        }
        // ASSERT leaves the test if a step fails; with EXPECT the loop would stay on the same
        // member for good.
        ASSERT_EQ(json.objectIteratorNext(json.document, it), 0);
    }
    EXPECT_EQ(json.objectIteratorNext(json.document, it), 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"o=object1", "a=array1", "s=t", "other"}));
    EXPECT_EQ(json.generateJsonFinalString(), R"({"o":{},"a":[],"s":"t","n":3})");

    // A null root gives a valid cursor that is already at its end, so a caller can walk an
    // unfilled document without a special case.
    QV_JSON fresh;
    ASSERT_EQ(fresh.getObjectIterator(fresh.document, it), 0);
    EXPECT_TRUE(fresh.isObjectIteratorEnded(fresh.document, it));
    EXPECT_EQ(fresh.objectIteratorNext(fresh.document, it), 2);
}

TEST(QvJsonCursors, ElementWalkMovesObjectsOut) {
    // A getter that refuses an element does not advance the cursor, so another can be tried on the
    // same one. The last element is a number but too large for int32_t, and gives 1 like a wrong
    // kind.
    ParsedJson json(R"([{"k": 1}, 3, "s", 4294967295])");
    QV_JSON::ElementCursor it;
    ASSERT_EQ(json.getArrayIterator(json.document, it), 0);

    rapidjson::Value object;
    int32_t number = 0;
    qvUtf8String text;
    EXPECT_EQ(json.getIntOnIterator(it, number), 1);
    EXPECT_EQ(json.getObjectOnIterator(it, object), 0);
    EXPECT_EQ(object.MemberCount(), 1u);
    ASSERT_EQ(json.arrayIteratorNextValue(json.document, it), 0);
    EXPECT_EQ(json.getObjectOnIterator(it, object), 1);
    EXPECT_EQ(json.getIntOnIterator(it, number), 0);
    EXPECT_EQ(number, 3);
    ASSERT_EQ(json.arrayIteratorNextValue(json.document, it), 0);
    EXPECT_EQ(json.getStringOnIterator(it, text), 0);
    EXPECT_EQ(text, "s");
    ASSERT_EQ(json.arrayIteratorNextValue(json.document, it), 0);
    EXPECT_EQ(json.getIntOnIterator(it, number), 1);
    ASSERT_EQ(json.arrayIteratorNextValue(json.document, it), 0);
    EXPECT_TRUE(json.isArrayIteratorEnded(json.document, it));
    EXPECT_EQ(json.arrayIteratorNextValue(json.document, it), 2);
    EXPECT_EQ(json.generateJsonFinalString(), R"([{},3,"s",4294967295])");

    // An object in place of an array gives an empty walk and not an error.
    ParsedJson object2("{}");
    ASSERT_EQ(object2.getArrayIterator(object2.document, it), 0);
    EXPECT_TRUE(object2.isArrayIteratorEnded(object2.document, it));
}

// ---- Building and writing ----

TEST(QvJsonWrite, PrettyOutputIsExact) {
    QV_JSON json;
    // true makes the root an object, false an array.
    json.initEmptyJSON(true);

    rapidjson::Value nested;
    json.createEmptyObject(nested);
    json.addStringToObject(nested, "path", "/a/b \"q\" \\ \x01");
    // The float is widened to double before it is written, which shows its exact error: 0.1f
    // becomes 0.10000000149011612.
    json.addFloatToObject(nested, "float", 0.1f);
    // Written as 3.0, so it is read back as a double and not as an integer.
    json.addDoubleToObject(nested, "double", 3);
    rapidjson::Value empty;
    json.createEmptyObject(empty);
    json.addObjectToObject(nested, "emptyObject", empty);
    // Adding moves the value in and leaves null, so it cannot be added a second time.
    EXPECT_TRUE(empty.IsNull());

    rapidjson::Value list;
    json.createEmptyArray(list);
    // Each call appends one new inner array, not the single numbers; the empty call below adds []
    // to the list.
    json.addInt64ArrayToArray(list, {-1, INT64_MAX});
    json.addInt64ArrayToArray(list, {});

    // nested and list have to be complete by now, since the move into the root leaves both
    // variables null.
    json.addObjectToObject(json, "nested", nested);
    json.addArrayToObject(json, "list", list);
    json.addBoolToObject(json, "flag", false);
    json.addIntToObject(json, "int", -7);
    json.addUintToObject(json, "uint", 4000000000u);
    json.addUint64ToObject(json, "u64", UINT64_MAX);
    json.addIntArrayToObject(json, "ints", {1, -2});
    json.addFloatArrayToObject(json, "floats", {0.5f});
    // The key and the strings are cut at their first NUL, giving "key" and "y".
    json.addStringUTF8ArrayToObject(json, qvUtf8String("key\0cut", 7), {"x", qvUtf8String("y\0z", 3)});
    // Adding does not look for an existing name, so "int" appears twice in the output, and a
    // getter would find the earlier -7.
    json.addIntToObject(json, "int", 8);

    dmtest::TempDir dir;
    const std::string path = dir.file("out.json");
    ASSERT_EQ(json.writeJSONFile(qvUtf8String(path)), QV_JSON_NO_ERROR);
    const std::string expected = "{\n"
                                 "    \"nested\": {\n"
                                 "        \"path\": \"/a/b \\\"q\\\" \\\\ \\u0001\",\n"
                                 "        \"float\": 0.10000000149011612,\n"
                                 "        \"double\": 3.0,\n"
                                 "        \"emptyObject\": {}\n"
                                 "    },\n"
                                 "    \"list\": [\n"
                                 "        [\n"
                                 "            -1,\n"
                                 "            9223372036854775807\n"
                                 "        ],\n"
                                 "        []\n"
                                 "    ],\n"
                                 "    \"flag\": false,\n"
                                 "    \"int\": -7,\n"
                                 "    \"uint\": 4000000000,\n"
                                 "    \"u64\": 18446744073709551615,\n"
                                 "    \"ints\": [\n"
                                 "        1,\n"
                                 "        -2\n"
                                 "    ],\n"
                                 "    \"floats\": [\n"
                                 "        0.5\n"
                                 "    ],\n"
                                 "    \"key\": [\n"
                                 "        \"x\",\n"
                                 "        \"y\"\n"
                                 "    ],\n"
                                 "    \"int\": 8\n"
                                 "}";
    EXPECT_EQ(readFile(path), expected);
    // Same document without whitespace, which also shows that writing the file did not use it up.
    EXPECT_EQ(json.generateJsonFinalString(),
              R"({"nested":{"path":"/a/b \"q\" \\ \u0001","float":0.10000000149011612,"double":3.0,)"
              R"("emptyObject":{}},"list":[[-1,9223372036854775807],[]],"flag":false,"int":-7,)"
              R"("uint":4000000000,"u64":18446744073709551615,"ints":[1,-2],"floats":[0.5],)"
              R"("key":["x","y"],"int":8})");
}

TEST(QvJsonWrite, EmptyRootsAndReadBack) {
    dmtest::TempDir dir;
    const std::string path = dir.file("out.json");
    QV_JSON json;
    json.initEmptyJSON(false);
    ASSERT_EQ(json.writeJSONFile(qvUtf8String(path)), QV_JSON_NO_ERROR);
    EXPECT_EQ(readFile(path), "[]");

    json.initEmptyJSON(true);
    json.addDoubleToObject(json, "d", 0.1);
    // 0.41f goes out as the double it widens to, and narrowing that on the way back gives exactly
    // the same float.
    json.addFloatToObject(json, "f", 0.41f);
    json.addDoubleToObject(json, "ratio", 2604.7954545454545); // read back wrong by a fast-path parse
    ASSERT_EQ(json.writeJSONFile(qvUtf8String(path)), QV_JSON_NO_ERROR);
    QV_JSON back;
    ASSERT_EQ(back.readJSONFile(qvUtf8String(path)), QV_JSON_NO_ERROR);
    double d = 0;
    float f = 0;
    EXPECT_EQ(back.getDouble(back, "d", d), 0);
    EXPECT_EQ(d, 0.1);
    EXPECT_EQ(back.getFloat(back, "f", f), 0);
    EXPECT_EQ(f, 0.41f);
    EXPECT_EQ(back.getDouble(back, "ratio", d), 0);
    EXPECT_EQ(d, 2604.7954545454545);
}

// Covers a folder that does not exist, a folder as the target, and a document that cannot be
// expressed, as JSON has no NaN. In the last case the serialised string is empty and the file
// already there keeps its content.
TEST(QvJsonWrite, FailuresLeaveNoFileBehind) {
    dmtest::TempDir dir;
    QV_JSON json;
    json.initEmptyJSON(true);
    EXPECT_EQ(json.writeJSONFile(qvUtf8String(dir.file("missing/out.json"))), QV_JSON_ERROR_WRITING);
    EXPECT_EQ(json.writeJSONFile(qvUtf8String(dir.path())), QV_JSON_ERROR_WRITING);
    EXPECT_EQ(entryCount(dir.path()), 0u);

    const std::string path = dir.file("out.json");
    writeFile(path, "previous");
    json.addDoubleToObject(json, "nan", std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(json.writeJSONFile(qvUtf8String(path)), QV_JSON_ERROR_WRITING);
    EXPECT_EQ(json.generateJsonFinalString(), "");
    EXPECT_EQ(readFile(path), "previous");
    EXPECT_EQ(entryCount(dir.path()), 1u);
}

// A write cut short by the file-size limit is reported, and the file it replaces survives intact.
TEST(QvJsonWrite, ShortWriteKeepsPreviousFile) {
    dmtest::TempDir dir;
    const std::string path = dir.file("out.json");
    writeFile(path, "previous");
    QV_JSON json;
    json.initEmptyJSON(true);
    // Much larger than the 4096-byte limit below, so the write is bound to be cut short.
    json.addStringToObject(json, "long", std::string(100000, 'x'));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. With the signal ignored, the write past the limit
    // returns an error that writeJSONFile can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without privileges.
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const QV_JSON_ERR result = json.writeJSONFile(qvUtf8String(path));
    // The limit and the handler apply to the whole process, so both are put back before any check
    // can leave the test.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result, QV_JSON_ERROR_WRITING);
    EXPECT_EQ(readFile(path), "previous");
    EXPECT_EQ(entryCount(dir.path()), 1u);

    // The failed attempt must not have harmed the document: the same object now writes in full,
    // over the old file and with no second entry in the folder.
    ASSERT_EQ(json.writeJSONFile(qvUtf8String(path)), QV_JSON_NO_ERROR);
    EXPECT_EQ(readFile(path), "{\n    \"long\": \"" + std::string(100000, 'x') + "\"\n}");
    EXPECT_EQ(entryCount(dir.path()), 1u);
}

// RapidJSON fills the gap with the last member instead of shifting the rest, so the order changes:
// without its first "a", the object starts with the former last member, "a": 4. Just one of two
// equal names goes per call, and an unknown name returns false.
TEST(QvJsonBuild, RemoveMemberMovesLastIntoPlace) {
    ParsedJson json(R"({"a": 1, "b": 2, "c": 3, "a": 4})");
    EXPECT_TRUE(json.removeMemberFromObject(json.document, "a"));
    EXPECT_EQ(json.generateJsonFinalString(), R"({"a":4,"b":2,"c":3})");
    EXPECT_FALSE(json.removeMemberFromObject(json.document, "z"));
}

// The elements may be of any kind, here an object and a bool. The vector keeps its size of two,
// but its values are null afterwards.
TEST(QvJsonBuild, ObjectArrayAndArrayElementsAreMovedIn) {
    QV_JSON json;
    json.initEmptyJSON(true);
    std::vector<rapidjson::Value> values(2);
    json.createEmptyObject(values[0]);
    json.addIntToObject(values[0], "i", 1);
    values[1].SetBool(true);
    json.addObjectArrayToObject(json, "objects", values);
    EXPECT_TRUE(values[0].IsNull());
    EXPECT_TRUE(values[1].IsNull());

    rapidjson::Value array;
    json.createEmptyArray(array);
    rapidjson::Value element(5);
    json.addObjectToArray(array, element);
    EXPECT_TRUE(element.IsNull());
    json.addArrayToObject(json, "array", array);
    EXPECT_EQ(json.generateJsonFinalString(), R"({"objects":[{"i":1},true],"array":[5]})");
}

// Adders check the kind of the target and do nothing when it does not fit. The value is then not
// moved either, so moved still holds 3 and the caller keeps it. No error is returned, so a wrong
// target shows only in the output.
TEST(QvJsonBuild, AddersIgnoreValuesOfTheWrongKind) {
    QV_JSON json;
    json.initEmptyJSON(false);
    json.addIntToObject(json, "i", 1);
    rapidjson::Value moved(3);
    json.addObjectToObject(json, "o", moved);
    EXPECT_EQ(moved.GetInt(), 3);
    // Starts over with an object root, so the adders for arrays now meet the wrong kind.
    json.initEmptyJSON(true);
    json.addInt64ArrayToArray(json, {1});
    rapidjson::Value element(1);
    json.addObjectToArray(json, element);
    EXPECT_EQ(json.generateJsonFinalString(), "{}");
}
