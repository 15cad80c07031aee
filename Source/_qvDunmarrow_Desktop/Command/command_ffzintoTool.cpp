#include "Command/command_ffzintoTool.h"

#include "Command/commandOutcome.h"
#include "FileSystem/qvLeftoverFiles.h"
#include "FileSystem/qvOutputClashCheck.h"
#include "Utils/QV_JSON.h"
#include "Utils/QvLogSite.h"
#include "fftrim/RequestKeys.h"
#include "fftrim/fftrim.h"

#include <string>
#include <vector>

namespace {

using namespace commandOutcome;

constexpr int kInputRefused = 123;
constexpr size_t kMaxExaminedRequests = 50000;
// The engine writes each trim under this prefix + its process id + "-" + a counter, then renames it.
constexpr const char* kEngineTemporaryPrefix = ".fftrim-";

constexpr QvLogSite kCommandLog(__FILE__, "command_ffzintoTool");
constexpr QvLogSite kCheckLog(__FILE__, "checkFFzintoToolInput");

QvResult refuseRequests(const char* text) {
    return QvResult::error(text);
}

// One element of the walk; sets isTrim when its action is exactly "trim".
QvResult checkElement(QV_JSON& json, QV_JSON::ElementCursor& cursor, bool& isTrim) {
    rapidjson::Value element;
    if (json.getObjectOnIterator(cursor, element) != QV_JSON::kFound) {
        return refuseRequests("Error Reading Json : Element in Array is not Object");
    }
    qvUtf8String action;
    if (json.getString(element, "action", action) != QV_JSON::kFound) {
        return refuseRequests("Error object without action key !");
    }
    isTrim = action == "trim";
    return QvResult();
}

// The verdict on a request file already read; takes the "trims" array out of the document.
QvResult checkRequestDocument(QV_JSON& json) {
    if (!QV_JSON::isObject(json)) {
        return refuseRequests("FFzintoTool - Main Object is not object");
    }
    rapidjson::Value trims;
    if (json.getJSONArray(json, "trims", trims) != QV_JSON::kFound) {
        return refuseRequests("No trims in main json Object");
    }
    QV_JSON::ElementCursor cursor;
    if (json.getArrayIterator(trims, cursor) != 0) {
        return refuseRequests("Error Reading Json : Impossible to get Main Array Iterator");
    }
    for (size_t examined = 0; examined < kMaxExaminedRequests && !json.isArrayIteratorEnded(trims, cursor);
         ++examined) {
        bool isTrim = false;
        const QvResult element = checkElement(json, cursor, isTrim);
        if (element.isError) {
            return element;
        }
        if (json.arrayIteratorNextValue(trims, cursor) != 0) {
            return refuseRequests("Error Reading Json : Impossible to query next element in Array");
        }
        if (isTrim) {
            break;
        }
    }
    return QvResult();
}

// The files a request file names, as the engine reads them.
struct RequestFiles {
    qvUtf8String responses;
    std::vector<qvUtf8String> outputs;
};

const rapidjson::Value* memberNamed(const rapidjson::Value* object, const char* name) {
    if (!object->IsObject()) {
        return nullptr;
    }
    const auto member = object->FindMember(name);
    return member == object->MemberEnd() ? nullptr : &member->value;
}

const rapidjson::Value* requestMember(const rapidjson::Value& object, RequestKey names) {
    return findRequestMember(&object, names, memberNamed);
}

// The response file named in the request file replaces the argument; one named but not a string is none.
qvUtf8String responseFile(const rapidjson::Value& root, const qvUtf8String& responseArgument) {
    const rapidjson::Value* named = memberNamed(&root, kResponseFileKey);
    if (named == nullptr) {
        return responseArgument;
    }
    return named->IsString() ? qvUtf8String(named->GetString()) : qvUtf8String();
}

void addOutputOf(const rapidjson::Value& request, RequestFiles& files) {
    const rapidjson::Value* output = requestMember(request, kOutputFileKey);
    if (output != nullptr && output->IsString()) {
        files.outputs.emplace_back(output->GetString());
    }
}

// Reads the document before the check takes its "trims" out. The engine runs the members of a request
// list that is an object as requests too.
RequestFiles requestFiles(const rapidjson::Value& root, const qvUtf8String& responseArgument) {
    RequestFiles files{responseFile(root, responseArgument), {}};
    const rapidjson::Value* requests = requestMember(root, kRequestListKey);
    if (requests != nullptr && requests->IsArray()) {
        for (const rapidjson::Value& request : requests->GetArray())
            addOutputOf(request, files);
    } else if (requests != nullptr && requests->IsObject()) {
        for (const auto& member : requests->GetObject())
            addOutputOf(member.value, files);
    }
    return files;
}

// Reads the request file once for the files it names and the check's verdict.
QvResult readRequestFile(const qvUtf8String& jsonPath, const qvUtf8String& responseArgument,
                         RequestFiles& files) {
    kCheckLog.log(QV_LOG_INFO, "Checking FFzinto Input");
    QV_JSON json;
    if (json.readJSONFile(jsonPath) != QV_JSON_NO_ERROR) {
        return refuseRequests("FFzintoTool - Impossible to read JSON Input !");
    }
    files = requestFiles(json, responseArgument);
    return checkRequestDocument(json);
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
    RequestFiles files;
    return readRequestFile(jsonPath, qvUtf8String(), files);
}

int command_ffzintoTool(const std::vector<qvUtf8String>& args) {
    if (args.size() < 3) {
        return refuse(kCommandLog, "Impossible to call command_ffzintoTool with less than 2 parameters",
                      kTooFewArguments);
    }
    const qvUtf8String input = args[1];
    const qvUtf8String output = args[2];
    kCommandLog.log(QV_LOG_INFO, "Calling FFzintoTool with : ");
    kCommandLog.log(QV_LOG_INFO, "    - jsonInput : ", input);
    kCommandLog.log(QV_LOG_INFO, "    - jsonOutput : ", output);

    RequestFiles files;
    const QvResult checked = readRequestFile(input, output, files);
    if (checked.isError) {
        return refuse(kCommandLog, "FFzintoTool Checking Input returned error : " + checked.messageText(),
                      kInputRefused);
    }
    const qvUtf8String clash = outputClash(input, files);
    if (!clash.Str().empty()) {
        return refuse(kCommandLog, clash.Str(), kOutputNamesInput);
    }
    // Partial trims that killed runs left beside their outputs.
    qvLeftoverFiles::removeBeside(files.outputs, kEngineTemporaryPrefix);
    return fftrim(input.c_str(), output.c_str());
}
