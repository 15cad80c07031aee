#include "Command/dmFFzintoToolRequestFile.h"

#include "FileSystem/qvOutputClashCheck.h"
#include "Utils/QV_JSON.h"
#include "fftrim/Options.h"
#include "fftrim/RequestKeys.h"

namespace {

constexpr size_t kMaxExaminedRequests = 50000;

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

const rapidjson::Value* memberNamed(const rapidjson::Value* object, const char* name) {
    if (!object->IsObject()) {
        return nullptr;
    }
    const auto member = object->FindMember(name);
    return member == object->MemberEnd() ? nullptr : &member->value;
}

// The member's text as the engine reads it: null when absent or not a string.
const char* requestText(const rapidjson::Value& object, RequestKey names) {
    const rapidjson::Value* member = findRequestMember(&object, names, memberNamed);
    return member != nullptr && member->IsString() ? member->GetString() : nullptr;
}

// The response file named in the request file replaces the argument; one named but not a string is none.
qvUtf8String responseFileOf(const rapidjson::Value& root, const qvUtf8String& responseArgument) {
    const rapidjson::Value* named = memberNamed(&root, kResponseFileKey);
    if (named == nullptr) {
        return responseArgument;
    }
    return named->IsString() ? qvUtf8String(named->GetString()) : qvUtf8String();
}

// A request list that is an object runs its members as requests, as the engine does.
template <typename Visit>
void forEachRequest(const rapidjson::Value& root, Visit visit) {
    const rapidjson::Value* requests = findRequestMember(&root, kRequestListKey, memberNamed);
    if (requests != nullptr && requests->IsArray()) {
        for (const rapidjson::Value& request : requests->GetArray())
            visit(request);
    } else if (requests != nullptr && requests->IsObject()) {
        for (const auto& member : requests->GetObject())
            visit(member.value);
    }
}

} // namespace

QvResult dmFFzintoToolRequestFile::read(const qvUtf8String& path, const qvUtf8String& responseArgument) {
    m_path = path;
    m_responseFile = responseArgument;
    m_inputFiles.clear();
    m_outputFiles.clear();
    QV_JSON json;
    if (json.readJSONFile(path) != QV_JSON_NO_ERROR) {
        return refuseRequests("FFzintoTool - Impossible to read JSON Input !");
    }
    // Read before the check takes its "trims" out of the document.
    m_responseFile = responseFileOf(json, responseArgument);
    forEachRequest(json, [this](const rapidjson::Value& request) {
        if (const char* input = requestText(request, kInputFileKey))
            m_inputFiles.emplace_back(input);
        const char* output = requestText(request, kOutputFileKey);
        if (output != nullptr && Options::GetAction(requestText(request, kActionKey)) == Options::ActionTrim)
            m_outputFiles.emplace_back(output);
    });
    return checkRequestDocument(json);
}

std::vector<qvUtf8String> dmFFzintoToolRequestFile::writtenFiles() const {
    std::vector<qvUtf8String> files;
    // The engine writes nothing under an empty name.
    for (const qvUtf8String& file : m_outputFiles) {
        if (!file.Str().empty())
            files.push_back(file);
    }
    if (!m_responseFile.Str().empty())
        files.push_back(m_responseFile);
    return files;
}

qvUtf8String dmFFzintoToolRequestFile::firstClash() const {
    qvOutputClashCheck check;
    check.addInput("REQUESTS", m_path);
    for (const qvUtf8String& input : m_inputFiles)
        check.addInput("InputFile", input);
    check.addOutput("RESPONSES", m_responseFile);
    for (const qvUtf8String& output : m_outputFiles)
        check.addOutput("OutputFile", output);
    return check.firstClash();
}
