/*
 * Turns the program's arguments into a call of one command handler. processFromCommandLine() logs
 * the arguments, swaps in the command file's content when "-readCmdFile" is given, and passes the
 * result to dispatch(), which looks the first argument up in a table. That table is shared with
 * registerCommand(), so a command must be registered before the line naming it is processed. An
 * empty line, an unreadable command file and an unknown command all end in the same exit code.
 */
#include "Command/commandLineManager.h"

#include "Command/commandOutcome.h"
#include "Command/command_copyFiles.h"
#include "Command/command_ffzintoTool.h"
#include "Command/command_generalInfos.h"
#include "Command/command_getDriveInfos.h"
#include "Command/command_getInfos.h"
#include "Command/command_getProjectInfos.h"
#include "Command/command_replaceMediaAndFixPrproj.h"
#include "Command/command_trim.h"
#include "Command/command_zipLogs.h"
#include "Desktop_Utils.h"
#include "FileSystem/qvFileSystem.h"
#include "Utils/QvLogSite.h"

#include <fstream>
#include <iostream>
#include <string>
#include <utility>

namespace {

std::map<qvUtf8String, CommandHandler>& commandTable() {
    // Built at the first call and kept until the program ends, so a registration made early from
    // elsewhere finds the built-in commands already in place.
    static std::map<qvUtf8String, CommandHandler> table = {
        {"-info", command_generalInfos},
        {"-getDriveInfos", command_getDriveInfos},
        {"-tessivane_trim", command_trim},
        {"-show_metadata", command_getInfos},
        {"-ffzintoTool", command_ffzintoTool},
        {"-copyFiles", command_copyFiles},
        {"-zipLogs", command_zipLogs},
        {"-getProjectInfos", command_getProjectInfos},
        {"-replaceMediaAndFixPrproj", command_replaceMediaAndFixPrproj},
    };
    return table;
}

const char* const kCommandFileName = "Dunmarrow_CmdFile.txt";

// Every line of the dispatcher names the one public entry.
constexpr QvLogSite kLog(__FILE__, "processFromCommandLine");

void logArguments(const char* head, const char* tail, const std::vector<qvUtf8String>& args) {
    kLog.log(QV_LOG_INFO, head, args.size(), tail, [&args] {
        std::string text;
        for (const qvUtf8String& arg : args) {
            text += "\n";
            text += arg.Str();
        }
        return text;
    });
}

// The command file's lines joined without their line ends; false when it cannot be opened.
bool readLines(const qvUtf8String& path, std::string& text, size_t& lineCount) {
    std::ifstream stream;
    qvFileSystem::getStream(stream, path);
    if (!stream.is_open()) {
        return false;
    }
    std::string line;
    while (std::getline(stream, line)) {
        // getline drops the line feed and nothing is put in its place: the lines "a,b" and "c"
        // become "a,bc".
        text += line;
        ++lineCount;
    }
    return true;
}

// Replaces args by the command file's pieces; false when the file cannot be opened, is empty or holds a
// NUL byte.
bool readCommandFile(std::vector<qvUtf8String>& args) {
    const qvUtf8String path = commandLineManager::getCommandFilePath();
    std::string text;
    size_t lineCount = 0;
    if (!readLines(path, text, lineCount)) {
        kLog.log(QV_LOG_ERR, "Impossible to open the readCmdFile stream");
        return false;
    }
    // More than one line is logged but not refused; the joined text is still used.
    if (lineCount > 1) {
        kLog.log(QV_LOG_ERR, "There Should be only one line in argsCmdFile ! Line Number : ", lineCount);
    }
    // The comma is the separator, so "-copyFiles,plan.json,result.json" gives three arguments with
    // the command name first. An argument cannot itself hold a comma.
    args = qvUtf8String(text).Split(",");
    logArguments("Got ", " arguments in ArgsCmdFile : ", args);
    // Removed before the checks below, so a refused command file is not left behind to be read
    // again by a later run.
    qvFileSystem::removeFileIfExists(path);
    // An argument cut at a NUL byte would name another file.
    if (text.find('\0') != std::string::npos) {
        kLog.log(QV_LOG_ERR, "readCmdLine - Problem cmd line holds a NUL byte !");
        return false;
    }
    if (args.empty()) {
        kLog.log(QV_LOG_ERR, "readCmdLine - Problem cmd line is empty !");
        return false;
    }
    return true;
}

// Needs at least one argument, since front() of an empty vector is undefined; both ways into it
// check this first.
int dispatch(const std::vector<qvUtf8String>& args) {
    const auto found = commandTable().find(args.front());
    if (found == commandTable().end()) {
        kLog.log(QV_LOG_ERR, "Command Line function called but CommandLine not found");
        commandOutcome::writeRefusal("Command Line not found !");
        return commandOutcome::kUnreadableInput;
    }
    // Reached only for a name found in the table, so the text of an unknown command does not end
    // up in a log file's name.
    Desktop_Utils::activateDesktopFileLogging("Dunmarrow_" + args.front().Substr(1, -1) + ".log");
    return found->second(args);
}

} // namespace

namespace commandLineManager {

qvUtf8String getCommandFilePath() {
    qvUtf8String cacheFolder;
    qvFileSystem::getOrCreateProductCacheFolder(cacheFolder);
    return cacheFolder + kCommandFileName;
}

qvUtf8String commandNameInCommandFile() {
    std::string text;
    size_t lineCount = 0;
    if (!readLines(getCommandFilePath(), text, lineCount)) {
        return qvUtf8String();
    }
    // Without a comma find() gives npos and the whole text is the name; an empty file gives an
    // empty name.
    return qvUtf8String(text.substr(0, text.find(',')));
}

const std::map<qvUtf8String, CommandHandler>& commands() {
    return commandTable();
}

void registerCommand(const qvUtf8String& name, CommandHandler handler) {
    // The subscript creates a missing entry and the assignment overwrites an existing one, so the
    // last registration of a name wins.
    commandTable()[name] = std::move(handler);
}

int processFromCommandLine(std::vector<qvUtf8String>& args) {
    logArguments("Application called with ", " arguments : ", args);
    if (args.empty()) {
        kLog.log(QV_LOG_ERR, "Command Line function called but CommandLine empty");
        commandOutcome::writeRefusal("Command Line is empty !");
        return commandOutcome::kUnreadableInput;
    }
    // The file's pieces replace the whole vector, which is the caller's own; arguments given after
    // "-readCmdFile" are lost. The file is read once: a "-readCmdFile" inside it goes to the table
    // lookup like another name.
    if (args.front() == "-readCmdFile" && !readCommandFile(args)) {
        return commandOutcome::kUnreadableInput;
    }
    return dispatch(args);
}

} // namespace commandLineManager
