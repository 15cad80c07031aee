#pragma once

#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// Set by the trim callback when the job has ended, after g_trimErr; cleared before a job starts.
extern std::atomic<bool> g_trimDone;
// The status the job ended with: 2 done, else an error status; 0 before the job starts.
extern std::atomic<int> g_trimErr;

// Trims frames start up to, not including, end of an R3D clip into the output's folder through the R3D
// SDK, with the clip's RMD sidecar parked meanwhile, copied beside the trimmed clip and put back.
// finalPath receives the trimmed clip the SDK wrote, named after the input (CameraClipFiles).
QvResult trimR3D(uint64_t index, const qvUtf8String& input, const qvUtf8String& output,
                 qvUtf8String& finalPath, uint64_t start, uint64_t end);

// The trim job's callback: frames added report progress for the action whose index userData points to;
// the end of the job (done or an error) sets g_trimErr and g_trimDone. False stops the job.
bool TrimCallback(int status, void* userData, size_t frameNumber, unsigned long long unused);

// The words of a status the trim job ends with.
qvUtf8String getErrorMsgFromCreateStatus(int status);
// The words of a status with which the SDK refuses to start a job; outputExists tells whether the
// action's output path exists.
qvUtf8String getErrorMsgFromTrimStartStatus(int status, bool outputExists);
