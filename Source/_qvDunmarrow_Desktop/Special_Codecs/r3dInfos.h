#pragma once

#include "String/qvUtf8String.h"
#include "Utils/QV_JSON.h"
#include "Utils/QvResult.h"

// Describes an R3D clip (path with '/' separators) into its object of the "-show_metadata" document:
// "Result", "metadata" (the SDK's items between the timecode and three figures of the clip) and
// "Streams". The object stays empty when the clip does not load.
QvResult getR3DInfos(const qvUtf8String& path, QV_JSON& json, rapidjson::Value& clip);
