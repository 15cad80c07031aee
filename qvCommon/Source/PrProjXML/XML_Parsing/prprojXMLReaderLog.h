#pragma once

#include "String/qvUtf8String.h"
#include "Utils/qvLogging.h"

namespace prprojXML {

// Logs the concatenated parts as one line of `function` in `sourceFile`, for readers whose lines must
// name the reader rather than a helper. The text is only built when the level passes.
template <typename... Parts>
void logReaderLine(QV_LOG_LVL level, const char* sourceFile, const char* function, const Parts&... parts) {
    if (!g_logger.isLoggingActivated(level))
        return;
    qvUtf8String message;
    (message += ... += parts);
    g_logger.log(message, level, sourceFile, function);
}

} // namespace prprojXML
