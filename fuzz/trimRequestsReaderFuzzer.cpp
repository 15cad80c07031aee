// The request file of "-ffzintoTool": the command's reading (its check, the files it names and their
// clash check) against the engine's own reading of the same text. The clash check protects the media
// only when it sees the very names the engine will read and write, so any difference is a finding.
#include "Command/dmFFzintoToolRequestFile.h"
#include "FuzzWorkFolder.h"
#include "fftrim/Exception.h"
#include "fftrim/JsonText.h"
#include "fftrim/Options.h"
#include "fftrim/RequestKeys.h"

#include <cJSON.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct EngineFiles {
    std::string responseFile;
    std::vector<std::string> inputFiles;
    std::vector<std::string> outputFiles;
};

// The files as the engine takes them from its requests; false when the engine would not parse the text.
bool engineFiles(const std::string& text, const std::string& responseArgument, EngineFiles& files) {
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> root(nullptr, cJSON_Delete);
    try {
        root.reset(ParseRequestText(text));
    } catch (const Exception&) {
        return false;
    }
    const cJSON* named = cJSON_GetObjectItemCaseSensitive(root.get(), kResponseFileKey);
    const char* response = named != nullptr ? cJSON_GetStringValue(named) : responseArgument.c_str();
    files.responseFile = response != nullptr ? response : "";
    const cJSON* requests = Get_cJSON(root.get(), kRequestListKey.key, kRequestListKey.alt);
    for (const cJSON* request = requests != nullptr ? requests->child : nullptr; request != nullptr;
         request = request->next) {
        if (const char* input = GetString(request, kInputFileKey.key, kInputFileKey.alt)) {
            files.inputFiles.emplace_back(input);
        }
        const char* output = GetString(request, kOutputFileKey.key, kOutputFileKey.alt);
        if (output != nullptr &&
            Options::GetAction(GetString(request, kActionKey.key, kActionKey.alt)) == Options::ActionTrim) {
            files.outputFiles.emplace_back(output);
        }
    }
    return true;
}

bool sameNames(const std::vector<qvUtf8String>& command, const std::vector<std::string>& engine) {
    if (command.size() != engine.size()) {
        return false;
    }
    for (size_t i = 0; i < command.size(); ++i) {
        if (command[i].Str() != engine[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzWorkFolder& work = FuzzWorkFolder::get();
    const std::string responseArgument = work.path("responses.json");
    dmFFzintoToolRequestFile file;
    if (file.read(work.write("requests.json", data, size), responseArgument).isError) {
        return 0;
    }
    file.firstClash();
    EngineFiles engine;
    if (!engineFiles(std::string(reinterpret_cast<const char*>(data), size), responseArgument, engine)) {
        return 0;
    }
    if (file.responseFile().Str() != engine.responseFile ||
        !sameNames(file.inputFiles(), engine.inputFiles) ||
        !sameNames(file.outputFiles(), engine.outputFiles)) {
        std::fprintf(stderr, "The command and the engine read other file names from the request file\n");
        std::abort();
    }
    return 0;
}
