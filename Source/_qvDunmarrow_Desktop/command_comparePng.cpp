#include "command_comparePng.h"

#include "Utils/QV_JSON.h"
#include "Utils/QvLogSite.h"
#include "dmPngComparison.h"

#include <cstdint>
#include <iostream>
#include <string>

namespace {

const char* const kTooFewParameters = "Impossible to call command_comparePng with less than 3 parameters";

// Every line of the command names the handler, whichever helper writes it.
constexpr QvLogSite kLog(__FILE__, "command_comparePng");

// One snapshot pair of the input, as read; a missing or mistyped member keeps its default.
struct SnapshotPair {
    qvUtf8String path1;
    qvUtf8String path2;
    uint64_t timeTicks = 0;
};

SnapshotPair readPair(QV_JSON& json, QV_JSON::ElementCursor& cursor) {
    SnapshotPair pair;
    rapidjson::Value element;
    if (json.getObjectOnIterator(cursor, element) == QV_JSON::kFound) {
        json.getString(element, "snapshot1_filepath", pair.path1);
        json.getString(element, "snapshot2_filepath", pair.path2);
        json.getUint64(element, "snapshotTimeTicks", pair.timeTicks);
    }
    return pair;
}

rapidjson::Value comparePair(QV_JSON& output, const SnapshotPair& pair) {
    kLog.log(QV_LOG_INFO, "Comparing Images : ", pair.path1, " and ", pair.path2);
    qvUtf8String details;
    const bool same = compareImagesPng(pair.path1, pair.path2, details);
    kLog.log(QV_LOG_INFO, "Result Comparison : is the same : ", same ? "1" : "0", " : ", details);

    rapidjson::Value result;
    output.createEmptyObject(result);
    output.addStringUTF8ToObject(result, "snapshot1_filepath", pair.path1);
    output.addStringUTF8ToObject(result, "snapshot2_filepath", pair.path2);
    output.addUint64ToObject(result, "snapshotTimeTicks", pair.timeTicks);
    output.addBoolToObject(result, "snapshotTheSame", same);
    output.addStringUTF8ToObject(result, "details", details);
    return result;
}

rapidjson::Value compareGroup(QV_JSON& input, rapidjson::Value& group, QV_JSON& output) {
    rapidjson::Value results;
    output.createEmptyArray(results);
    uint64_t index = 0;
    QV_JSON::ElementCursor cursor;
    input.getArrayIterator(group, cursor);
    while (!input.isArrayIteratorEnded(group, cursor)) {
        kLog.log(QV_LOG_INFO, "Sequence Array Index ", index);
        rapidjson::Value result = comparePair(output, readPair(input, cursor));
        output.addObjectToArray(results, result);
        input.arrayIteratorNextValue(group, cursor);
        ++index;
    }
    return results;
}

// Every member of the input root becomes one group of the output, in input order; a member that is
// not an array stands as an empty group under an empty name.
void compareAllGroups(QV_JSON& input, QV_JSON& output) {
    QV_JSON::MemberCursor cursor;
    input.getObjectIterator(input, cursor);
    while (!input.isObjectIteratorEnded(input, cursor)) {
        qvUtf8String key;
        rapidjson::Value group;
        input.getKeyAndArrayFromObjectIterator(cursor, key, group);
        kLog.log(QV_LOG_INFO, "Found sequence in Json with key ", key);
        rapidjson::Value results = compareGroup(input, group, output);
        output.addArrayToObject(output, key, results);
        input.objectIteratorNext(input, cursor);
    }
}

} // namespace

int command_comparePng(const std::vector<qvUtf8String>& args) {
    if (args.size() < 3) {
        kLog.log(QV_LOG_ERR, kTooFewParameters);
        std::cerr << kTooFewParameters;
        return 2;
    }
    QV_JSON input;
    input.readJSONFile(args[1]);
    QV_JSON output;
    output.initEmptyJSON(true);
    compareAllGroups(input, output);

    const QV_JSON_ERR written = output.writeJSONFile(args[2]);
    if (written != QV_JSON_NO_ERROR) {
        const qvUtf8String message = qvUtf8String("Impossible to write snapshots comparison result at ") +
                                     args[2] + " : " + QV_JSON::getJsonErrMsg(written);
        kLog.log(QV_LOG_ERR, message);
        std::cerr << message;
        return kComparePngWriteError;
    }
    return 0;
}
