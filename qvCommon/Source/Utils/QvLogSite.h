#pragma once

#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"
#include "Utils/qvLogging.h"

#include <string>
#include <string_view>
#include <type_traits>

// Log lines under one fixed source file and function name, whichever helper writes them: a command's
// lines name its public entry, a reader's lines the reader. The message is the parts one after the
// other: texts as they are, integers in decimal, and a callable part is called for its text. Nothing is
// built unless the level passes.
//
//     const QvLogSite kLog(__FILE__, "processFromCommandLine");
//     kLog.log(QV_LOG_ERR, "There Should be only one line in argsCmdFile ! Line Number : ", lineCount);
class QvLogSite {
public:
    constexpr QvLogSite(const char* sourcePath, const char* functionName)
        : m_sourcePath(sourcePath), m_functionName(functionName) {}

    bool isActive(QV_LOG_LVL level) const { return g_logger.isLoggingActivated(level); }

    template <typename... Parts>
    void log(QV_LOG_LVL level, const Parts&... parts) const {
        if (!isActive(level))
            return;
        qvUtf8String message;
        (append(message, parts), ...);
        write(level, message);
    }

    // Logs message at ERR and returns it as an error status.
    QvResult error(std::string_view message) const;

private:
    template <typename Part>
    static void append(qvUtf8String& message, const Part& part) {
        if constexpr (std::is_invocable_v<const Part&>)
            append(message, part());
        else if constexpr (std::is_integral_v<Part> && !std::is_same_v<Part, bool> &&
                           !std::is_same_v<Part, char>)
            message += std::to_string(part);
        else
            message += part;
    }

    void write(QV_LOG_LVL level, const qvUtf8String& message) const;

    const char* m_sourcePath;
    const char* m_functionName;
};
