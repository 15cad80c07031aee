#pragma once

#include "String/qvUtf8String.h"
#include "Trim/KX_MEDIA_FORMAT.h"
#include "Trim/TrimAction.h"
#include "Utils/QV_JSON.h"
#include "Utils/QvResult.h"

#include <cstdint>
#include <memory>
#include <vector>

// Actions read from one trim command file at most.
inline constexpr uint64_t kMaxTrimActions = 50000;

// Appends the actions of a trim command file (a JSON array of objects with "input_file", "output_file",
// "start_time_frame" and "end_time_frame") and the formats they need. The first fault ends the read
// with "Error Reading Json : " and what it is. Beyond kMaxTrimActions the rest is left out with a
// warning on standard error.
QvResult readJSONTrimCommand(const qvUtf8String& path, TrimActionList actions,
                             std::vector<KX_MEDIA_FORMAT>& formats);

// Trims the action with the trimmer of its format and appends its result object to the root array of
// result. Always success: a failed trim says so in its object.
QvResult trim_and_fillJsonOutput(uint64_t index, std::shared_ptr<TrimAction> action, QV_JSON& result);
