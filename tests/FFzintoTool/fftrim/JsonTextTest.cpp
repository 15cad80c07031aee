/*
 * Covers the two ends of the JSON handling: the request text that comes in and the document that
 * is printed. ParseRequestText either returns a document or throws an Exception whose message
 * gives the reason, and a table of texts probes nesting, number range, NUL bytes and control
 * characters. RepairUtf8 changes a document in place, so that printing it gives valid UTF-8, and
 * logs a warning that names each repaired place.
 */
#include "fftrim/JsonText.h"

#include "fftrim/Exception.h"
#include "support/AvLogCapture.h"
#include "support/EngineRun.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

using namespace std::string_literals;

namespace {

using dmtest::JsonDocument;

// Every refusal starts with this text. A case that expects nothing more leaves the rest of the
// message open.
const std::string kFailure = "Failed to parse input JSON. Error: ";

// The parse's refusal, or "" with the document's "a" member in value when the text is accepted.
std::string parsed(const std::string& text, double& value) {
    try {
        const JsonDocument document(ParseRequestText(text));
        const cJSON* a = cJSON_GetObjectItemCaseSensitive(document.get(), "a");
        // -1.0 marks an "a" that is missing or no number. It differs from the caller's initial
        // -2.0, which stays when the parse throws.
        value = cJSON_IsNumber(a) ? a->valuedouble : -1.0;
        return "";
    } catch (const Exception& e) {
        return e.message;
    }
}

// The root object counts as one level, so depth - 1 arrays are put inside it: nested(1000) is the
// object and 999 arrays, the deepest text accepted.
std::string nested(size_t depth) {
    return "{\"a\": 1, \"b\": " + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

} // namespace

TEST(JsonText, RequestTextsThatWouldBeReadWronglyAreRefused) {
    const struct {
        const char* name;
        std::string text;
        std::string refusal; // "" when accepted with "a" read as value
        double value;
    } cases[] = {
        {"131,000 nested arrays", std::string(131000, '[') + std::string(131000, ']'), kFailure, 0},
        {"nesting at cJSON's limit", nested(1000), "", 1.0},
        {"nesting beyond it", nested(1001), kFailure, 0},
        {"NUL after the root", "{\"a\": 1}\0garbage"s, kFailure + "the text holds a NUL byte", 0},
        {"zero with a large exponent", "{\"a\": 0e307}", "", 0.0},
        {"integer beyond 64 bits", "{\"a\": 1844674407370955161592}", "", 1844674407370955161592.0},
        {"100 digits then e308", "{\"a\": " + std::string(100, '1') + "e308}", kFailure, 0},
        {"beyond the double range", "{\"a\": 4.363331e308}", kFailure + "a number beyond the double range",
         0},
        {"negative beyond the range", "{\"b\": [-1e400], \"a\": 1}",
         kFailure + "a number beyond the double range", 0},
        {"largest double", "{\"a\": 1.7976931348623157e308}", "", std::numeric_limits<double>::max()},
        // The command's reader would drop a raw tab or line end that cJSON keeps in the name.
        {"raw line end in a string", "{\"a\": 1, \"b\": \"/Media/A001\n.mov\"}",
         kFailure + "a control character in a string", 0},
        {"raw tab in a key", "{\"a\": 1, \"Input\tFile\": \"a.mov\"}",
         kFailure + "a control character in a string", 0},
        {"raw control after an escaped quote", "{\"a\": 1, \"b\": \"x\\\"\x01\"}",
         kFailure + "a control character in a string", 0},
        {"escaped controls, raw ones between tokens", "{\t\"b\": \"x\\ty\\\\\",\r\n\"a\":\n2}", "", 2.0},
    };
    for (const auto& c : cases) {
        double value = -2.0;
        const std::string refusal = parsed(c.text, value);
        // Only the expected start is compared. An empty expectation takes the whole message
        // instead, since an empty prefix would match any refusal.
        EXPECT_EQ(refusal.substr(0, c.refusal.empty() ? std::string::npos : c.refusal.size()), c.refusal)
            << c.name;
        if (c.refusal.empty()) {
            // Comparing the bits allows no rounding difference and tells 0.0 from -0.0, which ==
            // would not.
            EXPECT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(c.value)) << c.name;
        }
    }
}

// Each byte of an invalid sequence becomes its own U+FFFD (EF BF BD): one for the lone FF, two for
// the cut-off E2 82, three for the surrogate ED A0 80 and four for F4 90 80 80, which lies above
// U+10FFFF. The valid C3 A9 stays as it is.
TEST(JsonText, InvalidUtf8IsReplacedBeforePrintingAndTheFieldNamed) {
    const JsonDocument root(cJSON_CreateObject());
    cJSON* responses = cJSON_AddArrayToObject(root.get(), "TrimResponses");
    cJSON* response = cJSON_CreateObject();
    cJSON_AddItemToArray(responses, response);
    cJSON* request = cJSON_AddObjectToObject(response, "Request");
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // \xFF escape.
    cJSON_AddStringToObject(request, "InputFile",
                            "/media/a\xFF"
                            "b.mov");
    cJSON_AddStringToObject(request, "OutputFile", "/media/\xC3\xA9t\xC3\xA9.mov");
    cJSON_AddStringToObject(request, "Cut\xE2\x82", "\xED\xA0\x80");
    cJSON_AddItemToObject(response, "Names", cJSON_CreateString("\xF4\x90\x80\x80"));

    dmtest::AvLogCapture log;
    RepairUtf8(root.get());

    char* printed = cJSON_PrintUnformatted(root.get());
    EXPECT_EQ(std::string(printed),
              "{\"TrimResponses\":[{\"Request\":{\"InputFile\":\"/media/a\xEF\xBF\xBD"
              "b.mov\",\"OutputFile\":\"/media/\xC3\xA9t\xC3\xA9.mov\",\"Cut\xEF\xBF\xBD"
              "\xEF\xBF\xBD\":\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"},\"Names\":\""
              "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"}]}");
    cJSON_free(printed);
    std::vector<std::string> warnings;
    for (const auto& [level, text] : log.entries) {
        EXPECT_EQ(level, AV_LOG_WARNING) << text;
        warnings.push_back(text);
    }
    // Both the name and the value of this member are invalid, so it is warned about twice, each
    // time with the name already repaired. Array positions do not appear in the path.
    const std::string cut = "TrimResponses.Request.Cut\xEF\xBF\xBD\xEF\xBF\xBD";
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "Invalid UTF-8 in \"TrimResponses.Request.InputFile\" written as U+FFFD\r\n",
                            "Invalid UTF-8 in \"" + cut + "\" written as U+FFFD\r\n",
                            "Invalid UTF-8 in \"" + cut + "\" written as U+FFFD\r\n",
                            "Invalid UTF-8 in \"TrimResponses.Names\" written as U+FFFD\r\n"}));
}
