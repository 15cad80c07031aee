/*
 * Answers a query about the volume holding one path and supplies helpers for commands that print a
 * single answer: muteStandardOutput comes first, the data is gathered, then printAnswer lifts the
 * mute and writes. addDriveInfosToObject fills the volume's fields into whichever object the
 * caller passes.
 */
#include "Command/command_getDriveInfos.h"

#include "Command/commandOutcome.h"
#include "FileSystem/qvDriveInfos.h"
#include "Utils/ProgressLinePrinter.h"
#include "Utils/qvLogging.h"

#include <iostream>

void addDriveInfosToObject(QV_JSON& json, rapidjson::Value& object, const QV_DRIVE_INFOS& drive) {
    json.addStringToObject(object, "type", drive.type);
    json.addStringToObject(object, "fileSystem", drive.fileSystem);
    json.addUint64ToObject(object, "availableSpace", drive.availableSpace);
    json.addUint64ToObject(object, "totalSpace", drive.totalSpace);
}

void muteStandardOutput() {
    // With failbit set, insertions into std::cout fail without writing until clear() is called.
    std::cout.setstate(std::ios::failbit);
}

void printAnswer(const qvUtf8String& answer) {
    // Without this reset the answer itself would be dropped.
    std::cout.clear();
    std::cout << answer.Str() << '\n' << std::flush;
}

int command_getDriveInfos(const std::vector<qvUtf8String>& args) {
    muteStandardOutput();
    if (args.size() < 2) {
        return commandOutcome::refuse(QvLogSite(__FILE__, __func__),
                                      "Impossible to call command_getDriveInfos with less than 2 parameters",
                                      commandOutcome::kTooFewArguments);
    }
    const QV_DRIVE_INFOS drive = qvDriveInfos::getDrivesInfos(args[1].Str());
    QV_JSON json;
    json.initEmptyJSON(true);
    // The document itself is the target, so the volume's fields sit at the root.
    addDriveInfosToObject(json, json, drive);
    const qvUtf8String answer = ProgressLinePrinter::framed(json.generateJsonFinalString().Str());
    QV_LOG(QV_LOG_INFO, "Returning : " << answer.Str());
    printAnswer(answer);
    return 0;
}
