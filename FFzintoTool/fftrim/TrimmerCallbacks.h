#pragma once

#include "fftrim/Messages.h"

#include <functional>
#include <string>

// The engine's two process-wide callbacks; one engine run at a time.
namespace Trimmer {

using ProgressCallback = std::function<void(int phase, float fraction)>;
using MessageCallback = std::function<void(LogLevel level, const std::string& text)>;

// Phase 0 analysis, phase 1 render or info; empty unless an engine run installed one.
extern ProgressCallback OnProgress;
// Prints the text at its level until a request installs its own sink.
extern MessageCallback OnMessage;

// Formats the message and hands it to OnMessage; dropped when none is installed.
void Message(LogLevel level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Reports progress when a callback is installed.
void Progress(int phase, float fraction);

} // namespace Trimmer
