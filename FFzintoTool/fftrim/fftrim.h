#pragma once

#include "fftrim/Options.h"

struct cJSON;

// The engine returns this when it could not write a complete response file (the request file could not
// be read or parsed, names no response file, or the response file could not be written); the reason is
// printed on standard error. Failures of single requests are reported in the response file.
inline constexpr int kFFtrimResponseNotWritten = 124;

// Runs every request of the request file and writes their responses: 0 once the response file is complete.
int fftrim(const char* inputJsonPath, const char* outputJsonPath);
int fftrimMain(Options options);
// Runs one request and appends its response; takes ownership of the request.
void processFile(cJSON* request, cJSON* responses);
