/*
 * Covers both ends of the trim command: it reads the command file into actions, and later runs one
 * action and records the outcome as JSON. Reading stops at the first fault, whereas a failed trim
 * only becomes a result object, so the actions after it can still run. The index passed to the
 * trimmers is also the one progress is reported under, so it must match the action's place in the
 * shared list.
 */
#include "Trim/trimUtils.h"

#include "Special_Codecs/brawUtils.h"
#include "Special_Codecs/r3dUtils.h"
#include "Utils/QvLogSite.h"

#include <iostream>
#include <string>

namespace {

QvResult readError(const std::string& text) {
    return QvResult::error("Error Reading Json : " + text);
}

QvResult memberError(uint64_t index, const char* key, int status) {
    return readError("Object at index " + std::to_string(index) + " and key : " + key + " : " +
                     QV_JSON::statusText(status));
}

QvResult readAction(const QV_JSON& json, const rapidjson::Value& object, uint64_t index, TrimAction& action) {
    int status = json.getString(object, "input_file", action.inputPath);
    if (status != QV_JSON::kFound)
        return memberError(index, "input_file", status);
    // An extension that is not known is no fault here; the action is kept and fails with "Unknown
    // format" when it is run.
    action.format = mediaFormatFromPath(action.inputPath);
    status = json.getString(object, "output_file", action.outputPath);
    if (status != QV_JSON::kFound)
        return memberError(index, "output_file", status);
    status = json.getUint64(object, "start_time_frame", action.startFrame);
    if (status != QV_JSON::kFound)
        return memberError(index, "start_time_frame", status);
    status = json.getUint64(object, "end_time_frame", action.endFrame);
    if (status != QV_JSON::kFound)
        return memberError(index, "end_time_frame", status);
    return QvResult::success();
}

void warnActionsLeftOut() {
    const std::string text = "Trim command file holds more than " + std::to_string(kMaxTrimActions) +
                             " actions : the actions after the " + std::to_string(kMaxTrimActions) +
                             "th are not trimmed";
    // Goes to the log and to standard error, so it is also seen by a caller that does not read the
    // log.
    QvLogSite(__FILE__, "readJSONTrimCommand").log(QV_LOG_WARN, text);
    std::cerr << text << "\n" << std::flush;
}

} // namespace

QvResult readJSONTrimCommand(const qvUtf8String& path, TrimActionList actions,
                             std::vector<KX_MEDIA_FORMAT>& formats) {
    QV_JSON json;
    const QV_JSON_ERR read = json.readJSONFile(path);
    if (read != QV_JSON_NO_ERROR)
        return readError(QV_JSON::getJsonErrMsg(read).Str());
    // The cursor below walks the root as an array, so any other root has to be refused first.
    if (!QV_JSON::isArray(json.document))
        return readError("Json should be an Array");
    QV_JSON::ElementCursor cursor;
    json.getArrayIterator(json.document, cursor);
    for (uint64_t index = 0; !json.isArrayIteratorEnded(json.document, cursor);) {
        rapidjson::Value object;
        if (json.getObjectOnIterator(cursor, object) != 0)
            return readError("Element in Array is not Object");
        auto action = std::make_shared<TrimAction>();
        // An action enters the list only when all four members were read. Those read before a
        // faulty one stay in the list, so the caller has to go by the returned error.
        const QvResult member = readAction(json, object, index, *action);
        if (member.isError)
            return member;
        addFormatPresent(formats, action->format);
        actions->push_back(action);
        json.arrayIteratorNextValue(json.document, cursor);
        // The cursor has already moved on, so it tells whether anything is left: a file of exactly
        // 50000 actions gives no warning, one of 50001 does.
        if (++index == kMaxTrimActions) {
            if (!json.isArrayIteratorEnded(json.document, cursor))
                warnActionsLeftOut();
            break;
        }
    }
    return QvResult::success();
}

QvResult trim_and_fillJsonOutput(uint64_t index, std::shared_ptr<TrimAction> action, QV_JSON& result) {
    const QvLogSite log(__FILE__, "trim_and_fillJsonOutput");
    log.log(QV_LOG_INFO, "trim_and_fillJsonOutput for ", index);
    QvResult trimmed;
    // trimR3D fills this itself and leaves it empty when it fails early. For BRAW it is the
    // requested output path, even when the trim failed.
    qvUtf8String finalPath;
    switch (action->format) {
    case KX_MEDIA_FORMAT_R3D:
        trimmed = trimR3D(index, action->inputPath, action->outputPath, finalPath, action->startFrame,
                          action->endFrame);
        break;
    case KX_MEDIA_FORMAT_BRAW:
        trimmed =
            trimBRAW(index, action->inputPath, action->outputPath, action->startFrame, action->endFrame);
        finalPath = action->outputPath;
        break;
    // An unknown format skips the trimmers but still gets its object, so each call adds one to the
    // array.
    default:
        trimmed.setError("Unknown format");
        break;
    }
    log.log(QV_LOG_INFO, "Creating Current Json");
    rapidjson::Value object;
    result.createEmptyObject(object);
    result.addStringToObject(object, "input_file", action->inputPath);
    result.addStringToObject(object, "output_file", action->outputPath);
    result.addBoolToObject(object, "success", !trimmed.isError);
    result.addStringToObject(object, "details", trimmed.isError ? qvUtf8String(trimmed.messageText()) : "");
    result.addStringToObject(object, "finalTrimmedFilepath", finalPath);
    result.addObjectToArray(result.document, object);
    log.log(QV_LOG_INFO, "Current Json Created");
    return QvResult::success();
}
