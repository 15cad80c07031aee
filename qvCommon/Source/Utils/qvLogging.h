#pragma once

#include "Adobe/QV_APP_ENUM.h"
#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"
#include "qvConfig/QvVersion.h"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <functional>
#include <locale>
#include <map>
#include <mutex>
#include <ostream>
#include <sstream>
#include <vector>

// A line passes when its level is at or above the logger's level.
using QV_LOG_LVL = int;

inline constexpr QV_LOG_LVL QV_LOG_TRACE = 0;
inline constexpr QV_LOG_LVL QV_LOG_DEBUG = 1;
inline constexpr QV_LOG_LVL QV_LOG_INFO = 2;
inline constexpr QV_LOG_LVL QV_LOG_WARN = 3;
inline constexpr QV_LOG_LVL QV_LOG_ERR = 4;
inline constexpr QV_LOG_LVL QV_LOG_DESACTIVATED = 5;

// Sub-folder names inside the log zip, each with the files or folders to put there.
using QvLogZipContent = std::map<qvUtf8String, std::vector<qvUtf8String>>;
using QvLogZipContentProvider = std::function<QvLogZipContent()>;

// The process's logger (one instance, g_logger). Each line is appended to the log file with one
// open-append-close under fileMutex, so it is on disk when log returns and lines never interleave.
class QvLogging {
public:
    // "TRACE", "DEBUG", "INFO", "WARN", "ERR", "DESACTIVATED", in level order.
    static const std::vector<qvUtf8String> loggingLevelStr;

    QvLogging() = default;
    ~QvLogging();
    QvLogging(const QvLogging&) = delete;
    QvLogging& operator=(const QvLogging&) = delete;

    bool isLoggingActivated(QV_LOG_LVL lineLevel) const { return lineLevel >= level.load(); }
    void log(const qvUtf8String& message, QV_LOG_LVL lineLevel, const qvUtf8String& sourcePath,
             const qvUtf8String& functionName);

    // Switches to fileName in the log folder; a forced activation, or one that finds no such file,
    // keeps the previous file as "_lastSession.log" and starts a new one with a header. When the log
    // folder cannot be resolved, file logging stays off.
    void activateFileLogging(const QV_LOG_LVL& newLevel, const qvUtf8String& fileName,
                             const QV_APP_ENUM& host, const QvVersion& version,
                             QvLogZipContentProvider provider, bool forceNewFile);
    void activateFileLogging(const QV_LOG_LVL& newLevel, const qvUtf8String& fileName,
                             const QV_APP_ENUM& host, const char* versionText,
                             QvLogZipContentProvider provider, bool forceNewFile);
    // Back to the state before any activation, the cached log folder included.
    void desactivateFileLogging();

    QvResult getLogFolder(qvUtf8String& out);
    QvResult getFinalLogFolder(qvUtf8String& out);

    // Hold the log file still: no line is appended between ioLock and ioUnlock. The mutex is not
    // recursive, so the holder must not log in between.
    void ioLock() { fileMutex.lock(); }
    void ioUnlock() { fileMutex.unlock(); }

    // The provider handed to the last activation; empty before any.
    QvLogZipContentProvider getZipContentProvider() const { return zipContentProvider; }
    qvUtf8String getLogFilePath() const;
    // Zips the logs into the final log folder; defined with the zip writer in the wxWidgets-side code.
    qvUtf8String exportZipLogs();

    void writeLogHeader(const qvUtf8String& hostAndVersion);
    // "elapsed|LEVEL|thread|file| " of a line.
    qvUtf8String getPrefix(QV_LOG_LVL lineLevel, const qvUtf8String& sourcePath) const;
    void logToFile(const qvUtf8String& line);
    void logToVisualConsole(const qvUtf8String& line);
    qvUtf8String getElapsedTimeStr() const;

    // The calling thread's id, blank-padded to at least 5 characters.
    static qvUtf8String GetCurrentThreadIdStr();
    static qvUtf8String formatThreadId(uint64_t threadId);
    // The file name without folder and extension, cut or blank-padded to exactly 15 characters.
    static qvUtf8String GetPathFilename(const qvUtf8String& path);
    static qvUtf8String GetCurrentLCPUIdStr();
    static void LogCurrentProcessAffinity();
    // The ".log" ending of a log file path replaced by "_lastSession.log".
    static qvUtf8String getOldSessionFilepathFromCurrentOne(const qvUtf8String& path);
    static void getAllSystemInfo(std::ostream& out);

private:
    static qvUtf8String levelName(QV_LOG_LVL lineLevel);
    static int64_t steadyNowNanoseconds();
    void logOwnLine(QV_LOG_LVL lineLevel, const qvUtf8String& message, const char* functionName);

    QV_APP_ENUM hostApp;
    qvUtf8String logFolder;
    qvUtf8String logFilePath;
    std::mutex fileMutex;
    std::ofstream headerStream;
    std::atomic<QV_LOG_LVL> level{QV_LOG_DESACTIVATED};
    std::atomic<bool> fileLoggingActive{false};
    std::atomic<int64_t> activationTime{0};
    QvLogZipContentProvider zipContentProvider;
};

extern QvLogging g_logger;

// Logs one line through g_logger with the caller's file and function. The message is only built
// when the level passes: QV_LOG(QV_LOG_INFO, "Copied " << count << " files");
#define QV_LOG(lineLevel, streamExpr)                                                                        \
    do {                                                                                                     \
        const QV_LOG_LVL qvLogLevel_ = (lineLevel);                                                          \
        if (g_logger.isLoggingActivated(qvLogLevel_)) {                                                      \
            std::ostringstream qvLogStream_;                                                                 \
            qvLogStream_.imbue(std::locale::classic());                                                      \
            qvLogStream_ << streamExpr;                                                                      \
            g_logger.log(qvLogStream_.str(), qvLogLevel_, __FILE__, __func__);                               \
        }                                                                                                    \
    } while (false)
