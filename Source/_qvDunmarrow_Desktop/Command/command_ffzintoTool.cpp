#include "Command/command_ffzintoTool.h"

#include "FileSystem/qvLeftoverFiles.h"
#include "FileSystem/qvOutputClashCheck.h"
#include "Utils/QV_JSON.h"
#include "Utils/QvLogSite.h"
#include "fftrim/fftrim.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kTooFewArguments = 2;
constexpr int kInputRefused = 123;
constexpr int kOutputNamesInput = -5;
constexpr size_t kMaxExaminedRequests = 50000;
// The engine writes each trim under this prefix + its process id + "-" + a counter, then renames it.
constexpr const char* kEngineTemporaryPrefix = ".fftrim-";

constexpr QvLogSite kCommandLog(__FILE__, "command_ffzintoTool");
constexpr QvLogSite kCheckLog(__FILE__, "checkFFzintoToolInput");

QvResult refuse(const char* text) {
    return QvResult::error(text);
}

// One element of the walk; sets isTrim when its action is exactly "trim".
QvResult checkElement(QV_JSON& json, QV_JSON::ElementCursor& cursor, bool& isTrim) {
    rapidjson::Value element;
    if (json.getObjectOnIterator(cursor, element) != QV_JSON::kFound) {
        return refuse("Error Reading Json : Element in Array is not Object");
    }
    qvUtf8String action;
    if (json.getString(element, "action", action) != QV_JSON::kFound) {
        return refuse("Error object without action key !");
    }
    isTrim = action == "trim";
    return QvResult();
}

// The files a request file names, as the engine reads them: "OutputJsonFile" in the request file wins
// over the argument, "TrimRequests" over "trims", "OutputFile" over "out_file".
struct RequestFiles {
    qvUtf8String responses;
    std::vector<qvUtf8String> outputs;
};

RequestFiles requestFiles(const qvUtf8String& requestFile, const qvUtf8String& responseArgument) {
    QV_JSON json;
    json.readJSONFile(requestFile);
    RequestFiles files{responseArgument, {}};
    json.getString(json, "OutputJsonFile", files.responses);
    rapidjson::Value requests;
    if (json.getJSONArray(json, "TrimRequests", requests) == QV_JSON::kFound ||
        json.getJSONArray(json, "trims", requests) == QV_JSON::kFound) {
        for (rapidjson::Value& request : requests.GetArray()) {
            qvUtf8String output;
            if (request.IsObject() && (json.getString(request, "OutputFile", output) == QV_JSON::kFound ||
                                       json.getString(request, "out_file", output) == QV_JSON::kFound))
                files.outputs.push_back(output);
        }
    }
    return files;
}

// The engine refuses a trim onto its own input file itself.
qvUtf8String outputClash(const qvUtf8String& requestFile, const RequestFiles& files) {
    qvOutputClashCheck check;
    check.addInput("REQUESTS", requestFile);
    check.addOutput("RESPONSES", files.responses);
    for (const qvUtf8String& output : files.outputs)
        check.addSharedOutput("OutputFile", output);
    return check.firstClash();
}

} // namespace

QvResult checkFFzintoToolInput(const qvUtf8String& jsonPath) {
    kCheckLog.log(QV_LOG_INFO, "Checking FFzinto Input");
    QV_JSON json;
    if (json.readJSONFile(jsonPath) != QV_JSON_NO_ERROR) {
        return refuse("FFzintoTool - Impossible to read JSON Input !");
    }
    if (!QV_JSON::isObject(json)) {
        return refuse("FFzintoTool - Main Object is not object");
    }
    rapidjson::Value trims;
    if (json.getJSONArray(json, "trims", trims) != QV_JSON::kFound) {
        return refuse("No trims in main json Object");
    }
    QV_JSON::ElementCursor cursor;
    if (json.getArrayIterator(trims, cursor) != 0) {
        return refuse("Error Reading Json : Impossible to get Main Array Iterator");
    }
    for (size_t examined = 0; examined < kMaxExaminedRequests && !json.isArrayIteratorEnded(trims, cursor);
         ++examined) {
        bool isTrim = false;
        const QvResult element = checkElement(json, cursor, isTrim);
        if (element.isError) {
            return element;
        }
        if (json.arrayIteratorNextValue(trims, cursor) != 0) {
            return refuse("Error Reading Json : Impossible to query next element in Array");
        }
        if (isTrim) {
            break;
        }
    }
    return QvResult();
}

int command_ffzintoTool(const std::vector<qvUtf8String>& args) {
    if (args.size() < 3) {
        const char* text = "Impossible to call command_ffzintoTool with less than 2 parameters";
        kCommandLog.log(QV_LOG_ERR, text);
        std::cerr << text << std::flush;
        return kTooFewArguments;
    }
    const qvUtf8String input = args[1];
    const qvUtf8String output = args[2];
    kCommandLog.log(QV_LOG_INFO, "Calling FFzintoTool with : ");
    kCommandLog.log(QV_LOG_INFO, "    - jsonInput : ", input);
    kCommandLog.log(QV_LOG_INFO, "    - jsonOutput : ", output);

    const QvResult checked = checkFFzintoToolInput(input);
    if (checked.isError) {
        const std::string text = "FFzintoTool Checking Input returned error : " + checked.messageText();
        kCommandLog.log(QV_LOG_ERR, text);
        std::cerr << text << std::flush;
        return kInputRefused;
    }
    const RequestFiles files = requestFiles(input, output);
    const qvUtf8String clash = outputClash(input, files);
    if (!clash.Str().empty()) {
        kCommandLog.log(QV_LOG_ERR, clash);
        std::cerr << clash.Str() << std::flush;
        return kOutputNamesInput;
    }
    // Partial trims that killed runs left beside their outputs.
    qvLeftoverFiles::removeBeside(files.outputs, kEngineTemporaryPrefix);
    return fftrim(input.c_str(), output.c_str());
}
