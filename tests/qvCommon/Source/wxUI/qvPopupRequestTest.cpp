/*
 * Passes raw JSON requests to the popup dispatcher and compares its result, both output streams
 * and the position given to the handler with fixed expectations. A single handler is registered,
 * under "settings", and it writes what it receives into a Seen record. That record is reset before
 * each case, so it also shows whether the handler ran at all.
 */
#include "wxUI/qvPopupRequest.h"

#include <gtest/gtest.h>

namespace {

struct Seen {
    int calls = 0;
    int x = 0;
    int y = 0;
};

// The user pointer is the one registered with the handler and must point to a Seen. The return
// value of 0 becomes the result of the whole request.
int recordAndAnswer(void* user, Popup::Parameters* parameters) {
    Seen* seen = static_cast<Seen*>(user);
    ++seen->calls;
    seen->x = parameters->x;
    seen->y = parameters->y;
    // Lets one case prove that the handler sees the full request and that its additions to the
    // reply are printed. The new member must use the reply's own allocator, which owns its memory.
    if (parameters->request.HasMember("extra")) {
        parameters->reply.AddMember("done", true, parameters->reply.GetAllocator());
    }
    return 0;
}

TEST(qvPopupRequest, GoldenRequests) {
    Seen seen;
    const std::map<std::string, Popup::Handler> handlers = {{"settings", {recordAndAnswer, &seen}}};
    const struct {
        std::string request;
        int result;
        // The first line repeats the request as it came, even when it cannot be parsed. The reply
        // line is missing when a request is refused, but an unknown popup name still gets one,
        // with result -1.
        std::string out;
        std::string err;
        // The handler gets the request's position plus 32, so 100 and 50 arrive as 132 and 82. If
        // either is missing both fall back to 32. The largest int is refused, as adding 32 would
        // overflow.
        int x, y;
    } cases[] = {
        {R"({"popup":"settings","owner":1})", 0,
         "options:{\"popup\":\"settings\",\"owner\":1}\njson:{\"popup\":\"settings\"}\n", "", 32, 32},
        {R"({"popup":"settings","owner":"x","X":100,"Y":50,"extra":1})", 0,
         "options:{\"popup\":\"settings\",\"owner\":\"x\",\"X\":100,\"Y\":50,\"extra\":1}\njson:{\"popup\":"
         "\"settings\","
         "\"done\":true}\n",
         "", 132, 82},
        {R"({"popup":"settings","owner":null,"X":100})", 0,
         "options:{\"popup\":\"settings\",\"owner\":null,\"X\":100}\njson:{\"popup\":\"settings\"}\n", "", 32,
         32},
        {R"({"popup":"other","owner":0})", -1,
         "options:{\"popup\":\"other\",\"owner\":0}\njson:{\"popup\":\"other\"}\n", "", -1, -1},
        {R"({"popup":"settings"})", -1, "options:{\"popup\":\"settings\"}\n",
         "Popup request refused: the request needs \"popup\" and \"owner\"\n", -1, -1},
        {"[1,2]", -1, "options:[1,2]\n", "Popup request refused: the request is not a JSON object\n", -1, -1},
        {"{not json", -1, "options:{not json\n", "Popup request refused: the request is not a JSON object\n",
         -1, -1},
        {R"({"popup":7,"owner":0})", -1, "options:{\"popup\":7,\"owner\":0}\n",
         "Popup request refused: \"popup\" is not a string\n", -1, -1},
        {R"({"popup":"settings","owner":0,"X":"1","Y":2})", -1,
         "options:{\"popup\":\"settings\",\"owner\":0,\"X\":\"1\",\"Y\":2}\n",
         "Popup request refused: \"X\" and \"Y\" must be whole numbers of a screen\n", -1, -1},
        {R"({"popup":"settings","owner":0,"X":2147483647,"Y":2})", -1,
         "options:{\"popup\":\"settings\",\"owner\":0,\"X\":2147483647,\"Y\":2}\n",
         "Popup request refused: \"X\" and \"Y\" must be whole numbers of a screen\n", -1, -1},
    };
    for (const auto& c : cases) {
        // A position of -1 stays only if the handler was not called, since 0 could be mistaken for
        // a real coordinate.
        seen = Seen{0, -1, -1};
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int result = Popup::ProcessRequest(c.request, handlers);
        // Both captures end before the checks, because GoogleTest prints failures to standard
        // output and they would otherwise be swallowed.
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.result) << c.request;
        EXPECT_EQ(out, c.out) << c.request;
        EXPECT_EQ(err, c.err) << c.request;
        EXPECT_EQ(seen.x, c.x) << c.request;
        EXPECT_EQ(seen.y, c.y) << c.request;
    }
}

} // namespace
