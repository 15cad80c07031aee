#pragma once

#include "String/qvUtf8String.h"
#include "Utils/QvLogSite.h"

#include <string>
#include <string_view>
#include <vector>

// What several commands answer alike: the exit codes they share (the README's exit-status table lists
// them) and the one way a refusal reaches the panel.
namespace commandOutcome {

constexpr int kTooFewArguments = 2;
// An empty or unknown command, or a command file that cannot be read.
constexpr int kUnreadableInput = -1;
// An SDK that the list needs did not start; nothing was done.
constexpr int kSdkNotStarted = -2;
// The result file could not be written: the panel must not wait for it.
constexpr int kResultNotWritten = -3;
// An unexpected error escaped a command.
constexpr int kUnexpectedError = -4;
// An output names an input or another output; nothing was written.
constexpr int kOutputNamesInput = -5;

// Writes text to standard error as it is (UTF-8 bytes, no line end added), flushed at once.
void writeRefusal(std::string_view text);

// Logs text at ERR under log, writes it to standard error and returns code.
int refuse(const QvLogSite& log, std::string_view text, int code);

// For outputs put in place by a rename, which would replace a device or FIFO with a regular file:
// "Impossible to write PATH : Not a regular file" for the first output that is a device, FIFO or socket,
// or the empty text.
std::string specialOutputRefusal(const std::vector<qvUtf8String>& outputs);

} // namespace commandOutcome
