/*
 * Loads the analysis options from a JSON object file into a ProjectInfosOptions record. Required
 * keys are driven by a table that pairs each key with a reader for its type, and the first failure
 * ends the load. Optional keys are read only after all required ones have succeeded.
 */
#include "PrProjXML/Analysis/prprojXMLOptionsFile.h"

#include "Utils/QV_JSON.h"

#include <string>

namespace {

using KeyReader = int (*)(const QV_JSON& json, const char* key, ProjectInfosOptions& options);

// The field is a template argument, so each instance is a plain function matching KeyReader and
// can sit in the constexpr table. Adding a required text option takes one table row.
template <qvUtf8String ProjectInfosOptions::*field>
int readText(const QV_JSON& json, const char* key, ProjectInfosOptions& options) {
    return json.getString(json, key, options.*field);
}

template <bool ProjectInfosOptions::*field>
int readFlag(const QV_JSON& json, const char* key, ProjectInfosOptions& options) {
    return json.getBool(json, key, options.*field);
}

int readSequenceList(const QV_JSON& json, const char* key, ProjectInfosOptions& options) {
    return json.getStringArray(json, key, options.seqList);
}

struct RequiredKey {
    const char* key;
    KeyReader read;
};

// Read in this order: a failure names the first key that is missing or of another type.
constexpr RequiredKey kRequiredKeys[] = {
    {"projectPath", readText<&ProjectInfosOptions::projectPath>},
    {"projectInfosResultPath", readText<&ProjectInfosOptions::projectInfosResultPath>},
    {"binInfosResultPath", readText<&ProjectInfosOptions::binInfosResultPath>},
    {"sequenceTreeInfosResultPath", readText<&ProjectInfosOptions::sequenceTreeInfosResultPath>},
    {"onlyUsedElements", readFlag<&ProjectInfosOptions::onlyUsedElements>},
    {"fromSeqList", readFlag<&ProjectInfosOptions::fromSeqList>},
    {"seqList", readSequenceList},
    {"nestedSeqEntirelyUsed", readFlag<&ProjectInfosOptions::nestedSeqEntirelyUsed>},
    {"multicamEntirelyUsed", readFlag<&ProjectInfosOptions::multicamEntirelyUsed>},
    {"getNestedSequencesInfos", readFlag<&ProjectInfosOptions::getNestedSequencesInfos>},
    {"commandID", readText<&ProjectInfosOptions::commandID>},
    {"fillPrProIDs", readFlag<&ProjectInfosOptions::fillPrProIDs>},
};

QvResult readRequiredKeys(const QV_JSON& json, ProjectInfosOptions& options) {
    for (const RequiredKey& required : kRequiredKeys) {
        // A missing key and a mistyped one give the same message, for example "Error Reading Json
        // Option : no seqList".
        if (required.read(json, required.key, options) != QV_JSON::kFound)
            return QvResult::error(std::string("Error Reading Json Option : no ") + required.key);
    }
    return QvResult::success();
}

// Optional keys never fail the read: a missing or mistyped value keeps the field as it was.
void readOptionalKeys(const QV_JSON& json, ProjectInfosOptions& options) {
    json.getBool(json, "automaticTestMode", options.automaticTestMode);
    // Read into a local and copied only on kFound, so the field is not touched otherwise.
    bool warpAllInfos = false;
    if (json.getBool(json, "qvWarpAllInfos", warpAllInfos) == QV_JSON::kFound)
        options.qvWarpAllInfos = warpAllInfos;
}

} // namespace

namespace prprojXML {

QvResult readJSONOptions(const qvUtf8String& path, ProjectInfosOptions& options) {
    QV_JSON json;
    const QvResult read = json.readJSONObjectFile(path);
    if (read.isError)
        return read;
    // On failure the optional keys are not read at all, so their fields keep the caller's values.
    const QvResult required = readRequiredKeys(json, options);
    if (required.isError)
        return required;
    readOptionalKeys(json, options);
    return QvResult::success();
}

} // namespace prprojXML
