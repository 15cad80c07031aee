#pragma once

#include "String/qvUtf8String.h"

#include <functional>
#include <map>
#include <vector>

using CommandHandler = std::function<int(const std::vector<qvUtf8String>&)>;

// Dispatches one command line to its handler; the handler's result becomes the exit status.
namespace commandLineManager {

// args are the arguments after the program path; "-readCmdFile" replaces them by the command
// file's content. Returns the handler's result, or -1 when no handler can be called.
int processFromCommandLine(std::vector<qvUtf8String>& args);

// The command file's path: the cache folder's path with the file name joined without a separator,
// as the panel writes it.
qvUtf8String getCommandFilePath();

// The command name that "-readCmdFile" would read, the file left in place; empty when the file cannot
// be read.
qvUtf8String commandNameInCommandFile();

// The command table, by exact (byte-wise) command name.
const std::map<qvUtf8String, CommandHandler>& commands();

// Adds the handler of a command or replaces it. The windowing program registers the commands whose
// libraries this one does not link (the settings window, the snapshot comparison) before dispatching.
void registerCommand(const qvUtf8String& name, CommandHandler handler);

} // namespace commandLineManager
