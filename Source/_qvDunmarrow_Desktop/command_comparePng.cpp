/*
 * Compares pairs of PNG snapshots listed in a JSON file and writes a JSON file with the same keys,
 * holding one result per pair. The work runs in phases: read every group, check the output path
 * against all files to be read, compare the images, then write once at the end. A pair that
 * differs or cannot be loaded is an ordinary result with its reason in the details, so it does not
 * change the command's return code.
 */
#include "command_comparePng.h"

#include "Command/commandOutcome.h"
#include "FileSystem/qvOutputClashCheck.h"
#include "Utils/QV_JSON.h"
#include "Utils/QvLogSite.h"
#include "dmPngComparison.h"

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace commandOutcome;

// Every line of the command names the handler, whichever helper writes it.
constexpr QvLogSite kLog(__FILE__, "command_comparePng");

// One snapshot pair of the input, as read; a missing or mistyped member keeps its default.
struct SnapshotPair {
    qvUtf8String path1;
    qvUtf8String path2;
    uint64_t timeTicks = 0;
};

// An element that is not an object still yields a pair, with empty paths and zero ticks. It is
// compared and reported like the others, so each output array has as many entries as its input
// array.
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
    // Must start empty, because compareImagesPng leaves it untouched for byte-identical images. A
    // small difference fills it even though the pair passes: with a largest difference of 3,
    // snapshotTheSame is true and details still gives the counts.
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

// One member of the input root as read: a member that is not an array stands as an empty group under
// an empty name.
struct SnapshotGroup {
    qvUtf8String key;
    std::vector<SnapshotPair> pairs;
};

// Reads the member under the cursor without moving it on; readGroups does that after each call.
SnapshotGroup readGroup(QV_JSON& input, QV_JSON::MemberCursor& cursor) {
    SnapshotGroup group;
    rapidjson::Value array;
    input.getKeyAndArrayFromObjectIterator(cursor, group.key, array);
    QV_JSON::ElementCursor element;
    input.getArrayIterator(array, element);
    while (!input.isArrayIteratorEnded(array, element)) {
        group.pairs.push_back(readPair(input, element));
        input.arrayIteratorNextValue(array, element);
    }
    return group;
}

// Every member of the input root, in input order; read whole before any image is loaded, so that the
// output can be checked against every file the run reads.
std::vector<SnapshotGroup> readGroups(QV_JSON& input) {
    std::vector<SnapshotGroup> groups;
    QV_JSON::MemberCursor cursor;
    input.getObjectIterator(input, cursor);
    while (!input.isObjectIteratorEnded(input, cursor)) {
        groups.push_back(readGroup(input, cursor));
        input.objectIteratorNext(input, cursor);
    }
    return groups;
}

// Registers the input file and both paths of every pair, then the output path. An empty text means
// that the output names none of them, and the command goes on only then.
qvUtf8String outputClash(const std::vector<qvUtf8String>& args, const std::vector<SnapshotGroup>& groups) {
    qvOutputClashCheck check;
    check.addInput("INPUT", args[1]);
    for (const SnapshotGroup& group : groups) {
        for (const SnapshotPair& pair : group.pairs) {
            check.addInput("snapshot1_filepath", pair.path1);
            check.addInput("snapshot2_filepath", pair.path2);
        }
    }
    check.addOutput("OUTPUT", args[2]);
    return check.firstClash();
}

void compareAllGroups(const std::vector<SnapshotGroup>& groups, QV_JSON& output) {
    for (const SnapshotGroup& group : groups) {
        kLog.log(QV_LOG_INFO, "Found sequence in Json with key ", group.key);
        rapidjson::Value results;
        // Created for every group, so a group without pairs still appears in the output, as an
        // empty array under its key.
        output.createEmptyArray(results);
        for (size_t index = 0; index < group.pairs.size(); ++index) {
            kLog.log(QV_LOG_INFO, "Sequence Array Index ", index);
            rapidjson::Value result = comparePair(output, group.pairs[index]);
            output.addObjectToArray(results, result);
        }
        output.addArrayToObject(output, group.key, results);
    }
}

} // namespace

int command_comparePng(const std::vector<qvUtf8String>& args) {
    // Guards the reads of args[1] and args[2] below.
    if (args.size() < 3) {
        return refuse(kLog, "Impossible to call command_comparePng with less than 3 parameters",
                      kTooFewArguments);
    }
    QV_JSON input;
    input.readJSONFile(args[1]);
    const std::vector<SnapshotGroup> groups = readGroups(input);
    // Checked before the first comparison, while nothing has been written, so a mistyped output
    // path cannot overwrite a snapshot or the input list.
    const qvUtf8String clash = outputClash(args, groups);
    if (!clash.Str().empty()) {
        return refuse(kLog, clash.Str(), kOutputNamesInput);
    }
    QV_JSON output;
    output.initEmptyJSON(true);
    compareAllGroups(groups, output);

    // The only write of the run. A failure here loses all results, so the message names the path
    // and the JSON error.
    const QV_JSON_ERR written = output.writeJSONFile(args[2]);
    if (written != QV_JSON_NO_ERROR) {
        const qvUtf8String message = qvUtf8String("Impossible to write snapshots comparison result at ") +
                                     args[2] + " : " + QV_JSON::getJsonErrMsg(written);
        return refuse(kLog, message.Str(), kComparePngWriteError);
    }
    return 0;
}
