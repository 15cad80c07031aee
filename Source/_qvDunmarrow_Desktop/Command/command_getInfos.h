#pragma once

#include "PrProjXML/readGetInfosTxt.h"
#include "String/qvUtf8String.h"
#include "Utils/QV_JSON.h"
#include "Utils/QvResult.h"

#include <vector>

// "-show_metadata" [-logLevel N] LIST DOCUMENT: describes every R3D and BRAW clip of the path list, with
// the stream keys of the FFmpeg engine's information response, in one JSON document; progress lines
// before each clip and at the end. 0 once the list was read (whatever the clips gave); 2 too few
// arguments; -1 unreadable or too long list; -2 an SDK did not start; -3 the document could not be
// written.
int command_getInfos(const std::vector<qvUtf8String>& args);

// Adds the clip's object (its description or {"Result": {"Error": why}}) to root under the path as read.
// Always success.
QvResult getInfos_and_fillJsonOutput(const GetInfosAction& action, QV_JSON& json, rapidjson::Value& root);
