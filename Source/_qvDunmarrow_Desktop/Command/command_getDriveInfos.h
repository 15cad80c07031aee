#pragma once

#include "FileSystem/QV_DRIVE_INFOS.h"
#include "String/qvUtf8String.h"
#include "Utils/QV_JSON.h"

#include <vector>

// "-getDriveInfos" path: prints the volume holding path, framed "<<" ">>"; 2 without a path, else 0.
int command_getDriveInfos(const std::vector<qvUtf8String>& args);

// The volume object both information commands print: type, fileSystem, availableSpace, totalSpace.
void addDriveInfosToObject(QV_JSON& json, rapidjson::Value& object, const QV_DRIVE_INFOS& drive);

// Standard output drops every write while gathering, so only the answer reaches the panel.
void muteStandardOutput();
// Unmutes standard output and prints the answer on one line.
void printAnswer(const qvUtf8String& answer);
