#pragma once

#include "String/qvUtf8String.h"
#include "Utils/QV_JSON.h"
#include "Utils/QvResult.h"

#include <cstdint>
#include <optional>
#include <utility>

// Describes a BRAW clip (path with '/' separators) into its object of the "-show_metadata" document
// through Global_Manager: "Result", "metadata" (twenty values of the clip's source settings) and
// "Streams". The object stays empty on failure; the clip stays registered, closed.
QvResult getBRAWInfos(const qvUtf8String& path, QV_JSON& json, rapidjson::Value& clip);

// The exact rate of a float rate: whole (n/1) or NTSC (n*1000/1001, within 0.001); none otherwise.
std::optional<std::pair<int32_t, int32_t>> brawExactFrameRate(float frameRate);
