/*
 * Gathers the product version and one object per mounted volume into a single JSON document, with
 * standard output muted from the first step until printAnswer, so that nothing else written to
 * std::cout mixes with the answer.
 */
#include "Command/command_generalInfos.h"

#include "Command/command_getDriveInfos.h"
#include "FileSystem/qvDriveInfos.h"
#include "Utils/QV_JSON.h"
#include "Utils/qvLogging.h"
#include "qvConfig/QvConfig.h"

#include <iostream>

int command_generalInfos(const std::vector<qvUtf8String>& args) {
    muteStandardOutput();
    QV_LOG(QV_LOG_INFO, "Get General Infos called");

    QV_JSON json;
    json.initEmptyJSON(true);
    json.addStringToObject(json, "version", g_config.productVersion.toString());
    rapidjson::Value drives;
    json.createEmptyObject(drives);
    // Volumes are keyed by their path, and an empty drive list still gives an empty drivesInfos
    // object.
    for (const QV_DRIVE_INFOS& drive : qvDriveInfos::getDrivesInfos()) {
        rapidjson::Value volume;
        json.createEmptyObject(volume);
        addDriveInfosToObject(json, volume, drive);
        json.addObjectToObject(drives, drive.path, volume);
    }
    json.addObjectToObject(json, "drivesInfos", drives);

    const qvUtf8String answer = json.generateJsonFinalString();
    QV_LOG(QV_LOG_INFO, "Returning : " << answer.Str());
    printAnswer(answer);
    return 0;
}
