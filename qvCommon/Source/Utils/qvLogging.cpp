/*
 * Turns log calls into prefixed lines and appends them to the session's file. A call passes the
 * level test, gets its prefix in log, and reaches logToFile if file logging is active. Activation
 * resolves the folder, sets the path, opens the gate and, for a new file, moves the old one aside
 * and writes the header. fileMutex guards the file and changes of its path, and it is not
 * recursive: getLogFolder and getFinalLogFolder may log lines themselves, so they must be called
 * without it.
 */
#include "Utils/qvLogging.h"

#include "FileSystem/qvFileSystem.h"
#include "FileSystem/qvUtf8Path.h"
#include "Platform/qvThreadId.h"
#include "Utils/qvLogHeader.h"
#include "qvConfig/QvConfig.h"

#include <chrono>
#include <iostream>
#include <string>

namespace {

constexpr size_t kThreadIdWidth = 5;
constexpr uint64_t kFileNameWidth = 15;
const std::string kLogEnding = ".log";
const std::string kLastSessionEnding = "_lastSession.log";

} // namespace

const std::vector<qvUtf8String> QvLogging::loggingLevelStr = {"TRACE", "DEBUG", "INFO",
                                                              "WARN",  "ERR",   "DESACTIVATED"};

// Defined after the constants and level names above, so these are built before the logger and
// destroyed after it.
QvLogging g_logger;

QvLogging::~QvLogging() {
    if (headerStream.is_open()) {
        headerStream.close();
    }
}

void QvLogging::log(const qvUtf8String& message, QV_LOG_LVL lineLevel, const qvUtf8String& sourcePath,
                    const qvUtf8String& functionName) {
    // A line of level 5 passes this test even when logging is off, since 5 >= 5; fileLoggingActive
    // is then what keeps it out of the file.
    if (!isLoggingActivated(lineLevel)) {
        return;
    }
    // The prefix, with its elapsed time, is built before fileMutex is taken, so lines from
    // competing threads can land slightly out of time order.
    const std::string line =
        getPrefix(lineLevel, sourcePath).Str() + functionName.Str() + "|" + message.Str() + "\n";
    if (fileLoggingActive) {
        logToFile(line);
    }
}

void QvLogging::activateFileLogging(const QV_LOG_LVL& newLevel, const qvUtf8String& fileName,
                                    const QV_APP_ENUM& host, const QvVersion& version,
                                    QvLogZipContentProvider provider, bool forceNewFile) {
    const qvUtf8String versionText = version.toString();
    // The overload receives a pointer into versionText, which lives until the forwarded call
    // returns.
    activateFileLogging(newLevel, fileName, host, versionText.c_str(), std::move(provider), forceNewFile);
}

void QvLogging::activateFileLogging(const QV_LOG_LVL& newLevel, const qvUtf8String& fileName,
                                    const QV_APP_ENUM& host, const char* versionText,
                                    QvLogZipContentProvider provider, bool forceNewFile) {
    qvUtf8String folder;
    // Runs before any lock is taken, because it may log through the settings still in force, and
    // logToFile takes fileMutex.
    const QvResult folderStatus = getLogFolder(folder);
    hostApp = host;
    zipContentProvider = std::move(provider);
    if (folderStatus.isError) {
        // Without its folder the file name alone would land in the current folder.
        fileLoggingActive = false;
        level = QV_LOG_DESACTIVATED;
        std::lock_guard<std::mutex> lock(fileMutex);
        logFilePath.Clear();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(fileMutex);
        logFilePath = qvUtf8Path::Join(folder, fileName, qvUtf8Path::Native);
    }
    fileLoggingActive = true;
    level = newLevel;
    // An existing file without forceNewFile is continued: new lines go after the old ones and no
    // second header is written.
    if (forceNewFile || !qvFileSystem::doesFilepathExist(logFilePath)) {
        writeLogHeader(host.toString() + " " + (versionText ? versionText : ""));
    }
    // Set after the header, so elapsed times count from the end of activation. A continued file
    // therefore starts again near 0 at each activation.
    activationTime = steadyNowNanoseconds();
}

void QvLogging::desactivateFileLogging() {
    fileLoggingActive = false;
    level = QV_LOG_DESACTIVATED;
    activationTime = 0;
    hostApp = QV_APP_ENUM();
    zipContentProvider = nullptr;
    // With the cache empty, the next getLogFolder asks the file system again.
    logFolder.Clear();
    std::lock_guard<std::mutex> lock(fileMutex);
    logFilePath.Clear();
}

QvResult QvLogging::getLogFolder(qvUtf8String& out) {
    // Only a successful lookup is cached; after a failure out is empty and the next call tries
    // again.
    if (logFolder.Size() != 0) {
        out = logFolder;
        return QvResult::success();
    }
    logOwnLine(QV_LOG_INFO, "Log folder not set yet", "getLogFolder");
    qvUtf8String folder;
    const QvResult status = qvFileSystem::getOrCreateProductLogFolder(folder, g_config.logFolderName);
    if (status.isError) {
        logOwnLine(QV_LOG_ERR, status.messageText(), "getLogFolder");
        out.Clear();
        return status;
    }
    logOwnLine(QV_LOG_INFO, "Log folder exists now", "getLogFolder");
    logFolder = folder;
    out = folder;
    return status;
}

QvResult QvLogging::getFinalLogFolder(qvUtf8String& out) {
    qvUtf8String productFolder;
    const QvResult productStatus = qvFileSystem::getOrCreateProductAppDataFolder(productFolder);
    if (productStatus.isError) {
        out.Clear();
        logOwnLine(QV_LOG_ERR, "Impossible to get or Create ZK Cache Folder : " + productStatus.messageText(),
                   "getFinalLogFolder");
        return productStatus;
    }
    // out is filled before the directory is created and keeps the path if creation fails, so
    // callers must go by the returned status.
    out = productFolder + qvUtf8Path::GetEnvSlashChar() + "Final_Zip_To_Send";
    if (qvFileSystem::doesFilepathExist(out)) {
        return QvResult::success();
    }
    const QvResult createStatus = qvFileSystem::createDirectory(out);
    if (createStatus.isError) {
        logOwnLine(QV_LOG_ERR, "Impossible to create Final Log Zip Folder : " + createStatus.messageText(),
                   "getFinalLogFolder");
    }
    return createStatus;
}

qvUtf8String QvLogging::getLogFilePath() const {
    return logFilePath;
}

void QvLogging::writeLogHeader(const qvUtf8String& hostAndVersion) {
    std::lock_guard<std::mutex> lock(fileMutex);
    if (qvFileSystem::doesFilepathExist(logFilePath)) {
        const qvUtf8String previous = getOldSessionFilepathFromCurrentOne(logFilePath);
        // The older copy is removed first to free the name for the move, so a single previous
        // session is kept.
        qvFileSystem::removeFileIfExists(previous);
        qvFileSystem::moveFile(logFilePath, previous);
    }
    qvFileSystem::getStream(headerStream, logFilePath, std::ios::out);
    if (headerStream.is_open()) {
        qvLogHeader::writeHeader(headerStream, hostAndVersion);
    }
    // Closing flushes the header to the file before fileMutex is released and logToFile can append
    // through its own stream.
    headerStream.close();
}

// Example: "1500|INFO|42   |qvLogging      | ", to which log adds the function name, "|" and the
// message.
qvUtf8String QvLogging::getPrefix(QV_LOG_LVL lineLevel, const qvUtf8String& sourcePath) const {
    return getElapsedTimeStr().Str() + "|" + levelName(lineLevel).Str() + "|" +
           GetCurrentThreadIdStr().Str() + "|" + GetPathFilename(sourcePath).Str() + "| ";
}

void QvLogging::logToFile(const qvUtf8String& line) {
    std::lock_guard<std::mutex> lock(fileMutex);
    // Opened under the lock because activation changes logFilePath under it. Append mode keeps
    // earlier lines and binary mode leaves line breaks untranslated. If the open fails, the write
    // does nothing and the line is dropped.
    std::ofstream out(logFilePath.c_str(), std::ios::out | std::ios::app | std::ios::binary);
    out.write(line.Str().data(), static_cast<std::streamsize>(line.Size()));
}

void QvLogging::logToVisualConsole(const qvUtf8String& line) {
    std::cout << line;
}

qvUtf8String QvLogging::getElapsedTimeStr() const {
    // Nanoseconds divided by 1000 give whole microseconds: 2500000 ns after activation prints
    // "2500".
    return std::to_string((steadyNowNanoseconds() - activationTime) / 1000);
}

qvUtf8String QvLogging::GetCurrentThreadIdStr() {
    return formatThreadId(qvThreadId::current());
}

qvUtf8String QvLogging::formatThreadId(uint64_t threadId) {
    std::string id = std::to_string(threadId);
    if (id.size() < kThreadIdWidth) {
        id.append(kThreadIdWidth - id.size(), ' ');
    }
    return id;
}

qvUtf8String QvLogging::GetPathFilename(const qvUtf8String& path) {
    const std::string& bytes = path.Str();
    const size_t slash = bytes.find_last_of('/');
    std::string name = slash == std::string::npos ? bytes : bytes.substr(slash + 1);
    // Only the last extension goes: "src/a.test.cpp" becomes "a.test", then nine blanks fill the
    // field.
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    qvUtf8String field(std::move(name));
    const uint64_t length = field.Length();
    if (length > kFileNameWidth) {
        return field.Substr(0, kFileNameWidth);
    }
    field.Str().append(kFileNameWidth - length, ' ');
    return field;
}

qvUtf8String QvLogging::GetCurrentLCPUIdStr() {
    return "~";
}

void QvLogging::LogCurrentProcessAffinity() {}

qvUtf8String QvLogging::getOldSessionFilepathFromCurrentOne(const qvUtf8String& path) {
    std::string previous = path.Str();
    // A name without the ".log" ending keeps all of its text, so the copy stays beside it.
    if (previous.size() >= kLogEnding.size() &&
        previous.compare(previous.size() - kLogEnding.size(), kLogEnding.size(), kLogEnding) == 0) {
        previous.erase(previous.size() - kLogEnding.size());
    }
    return previous + kLastSessionEnding;
}

void QvLogging::getAllSystemInfo(std::ostream& out) {
    qvLogHeader::writeMachineDescription(out);
}

qvUtf8String QvLogging::levelName(QV_LOG_LVL lineLevel) {
    // A level outside the table is printed as its number, 7 as "7", instead of indexing past the
    // end.
    if (lineLevel < 0 || static_cast<size_t>(lineLevel) >= loggingLevelStr.size()) {
        return std::to_string(lineLevel);
    }
    return loggingLevelStr[static_cast<size_t>(lineLevel)];
}

// The steady clock never runs backwards, so changes of the system time do not disturb elapsed
// times.
int64_t QvLogging::steadyNowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void QvLogging::logOwnLine(QV_LOG_LVL lineLevel, const qvUtf8String& message, const char* functionName) {
    if (isLoggingActivated(lineLevel)) {
        log(message, lineLevel, __FILE__, functionName);
    }
}
