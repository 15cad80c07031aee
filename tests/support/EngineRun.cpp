/*
 * Runs the engine inside the test process and offers helpers to build its requests and read its
 * responses. Both runEngine forms end in runEngineOnFile, which writes the request file, calls
 * fftrim with the output captured, and parses the response file. The cJSON pointers from response
 * and result belong to the run's document, so the EngineRun must outlive them.
 */
#include "support/EngineRun.h"

#include "support/FileContent.h"
#include "support/TempDir.h"

#include "fftrim/fftrim.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace dmtest {

EngineRun runEngineOnFile(const std::string& content, const std::string& responsePath) {
    const TempDir dir;
    const std::string requestPath = dir.file("requests.json");
    writeFile(requestPath, content);
    EngineRun run;
    // Both captures must start before the call and be fetched after it, because fetching is what
    // ends a capture and restores the stream.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run.code = fftrim(requestPath.c_str(), responsePath.c_str());
    run.out = testing::internal::GetCapturedStdout();
    run.err = testing::internal::GetCapturedStderr();
    // Responses stay null without a file, and also when cJSON cannot parse the text.
    if (std::filesystem::exists(responsePath)) {
        run.responses.reset(cJSON_Parse(readFile(responsePath).c_str()));
    }
    return run;
}

EngineRun runEngine(const std::string& requests) {
    const TempDir dir;
    return runEngineOnFile("{\"TrimRequests\": [" + requests + "]}", dir.file("responses.json"));
}

EngineRun runEngine(const std::vector<std::string>& requests) {
    std::string joined;
    for (const std::string& request : requests) {
        joined += (joined.empty() ? "" : ", ") + request;
    }
    return runEngine(joined);
}

void expectNoTemporaryFiles(const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // rfind with position 0 can only match at the start, so 0 means that the name begins with
        // ".fftrim".
        EXPECT_NE(entry.path().filename().string().rfind(".fftrim", 0), 0u) << entry.path();
    }
}

const cJSON* EngineRun::response(int index) const {
    // cJSON's lookups return null for a null argument, so a missing document, array or index
    // passes through as null, also in result.
    const cJSON* array = cJSON_GetObjectItemCaseSensitive(responses.get(), "TrimResponses");
    return cJSON_GetArrayItem(array, index);
}

const cJSON* EngineRun::result(int index) const {
    return cJSON_GetObjectItemCaseSensitive(response(index), "Result");
}

std::vector<std::string> memberTexts(const cJSON* object, const char* key) {
    std::vector<std::string> texts;
    // The list is walked by hand because a cJSON lookup by key gives only the first of repeated
    // members.
    for (const cJSON* item = object != nullptr ? object->child : nullptr; item != nullptr;
         item = item->next) {
        if (item->string != nullptr && std::string(item->string) == key && cJSON_IsString(item)) {
            texts.emplace_back(item->valuestring);
        }
    }
    return texts;
}

double numberOf(const cJSON* object, const char* key) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, key);
    // The expectation records a failure but lets the test go on, with 0.0 as the value.
    EXPECT_TRUE(cJSON_IsNumber(item)) << key;
    return cJSON_IsNumber(item) ? item->valuedouble : 0.0;
}

std::string textOf(const cJSON* object, const char* key) {
    const char* text = cJSON_GetStringValue(cJSON_GetObjectItemCaseSensitive(object, key));
    return text != nullptr ? text : "";
}

std::string jsonText(const std::string& text) {
    cJSON* string = cJSON_CreateString(text.c_str());
    // cJSON adds the quotes and escapes: a path a\b becomes "a\\b". The printed text is a separate
    // allocation, freed on its own.
    char* printed = cJSON_PrintUnformatted(string);
    std::string result(printed);
    cJSON_free(printed);
    cJSON_Delete(string);
    return result;
}

std::string requestJson(const std::string& action, const std::string& timeMode, const std::string& input,
                        const std::string& members) {
    std::string json = "{\"Action\": " + jsonText(action);
    if (!timeMode.empty()) {
        json += ", \"TimeMode\": " + jsonText(timeMode);
    }
    json += ", \"InputFile\": " + jsonText(input);
    // Members are inserted as they are, so they must already be valid JSON, without braces or a
    // leading comma.
    return json + (members.empty() ? "}" : ", " + members + "}");
}

} // namespace dmtest
