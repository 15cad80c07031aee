#pragma once

#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"

#include <vector>

// "-ffzintoTool" requests responses: checks the request file, then runs the FFmpeg trimming engine on it,
// which writes one response per request (with each request's warnings or error) to the response file
// and prints progress lines framed "{{" "}}".
// 0 when the response file is complete; 2 fewer than two paths; 123 the request file was refused and the
// engine did not run; 124 the engine could not write a complete response file (the reason is on
// standard error); 251 the response file or a request's "OutputFile" names the request file, a request's
// "InputFile" or another of them, and the engine did not run.
int command_ffzintoTool(const std::vector<qvUtf8String>& args);

// Accepts a JSON object with a "trims" array whose elements are objects with a string "action", up to
// the first whose action is "trim" and at most 50000 of them.
QvResult checkFFzintoToolInput(const qvUtf8String& jsonPath);
