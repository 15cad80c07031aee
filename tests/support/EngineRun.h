#pragma once

#include "support/TempDir.h"

#include <cJSON.h>

#include <memory>
#include <string>
#include <vector>

namespace dmtest {

struct JsonFree {
    void operator()(cJSON* json) const { cJSON_Delete(json); }
};
using JsonDocument = std::unique_ptr<cJSON, JsonFree>;

// What one in-process run of the FFmpeg engine produced.
struct EngineRun {
    int code = -1;
    // Progress lines.
    std::string out;
    // Messages printed through FFmpeg's logger.
    std::string err;
    // The parsed response file; null when there is none.
    JsonDocument responses;

    // The index-th response object and its "Result"; null when absent.
    const cJSON* response(int index) const;
    const cJSON* result(int index) const;
};

// Runs the engine on {"TrimRequests": [requests]} (requests: JSON objects separated by commas).
EngineRun runEngine(const std::string& requests);
// The same for a list of request objects.
EngineRun runEngine(const std::vector<std::string>& requests);
// Runs the engine on a request file of this content, the response going to responsePath.
EngineRun runEngineOnFile(const std::string& content, const std::string& responsePath);

// Runs the engine on one request per case, request(case, output) writing into an output of its own in dir
// ("out" + the case's index + "." + its extension), whose paths go to outputs.
template <typename Cases, typename Request>
EngineRun runPerCase(const TempDir& dir, const Cases& cases, Request request,
                     std::vector<std::string>& outputs) {
    std::vector<std::string> requests;
    for (const auto& c : cases) {
        outputs.push_back(dir.file("out" + std::to_string(outputs.size()) + "." + c.extension));
        requests.push_back(request(c, outputs.back()));
    }
    return runEngine(requests);
}

// The texts of every member named key, in order (a key may repeat in a result).
std::vector<std::string> memberTexts(const cJSON* object, const char* key);
// The number of the member named key; fails the test when there is none.
double numberOf(const cJSON* object, const char* key);
// The text of the member named key; "" when there is none.
std::string textOf(const cJSON* object, const char* key);

// Fails the test for every temporary file of the engine left in the folder.
void expectNoTemporaryFiles(const std::string& folder);

// A JSON string of the text.
std::string jsonText(const std::string& text);
// A request object with "Action", "TimeMode" (unless empty), "InputFile" and further members.
std::string requestJson(const std::string& action, const std::string& timeMode, const std::string& input,
                        const std::string& members = "");

} // namespace dmtest
