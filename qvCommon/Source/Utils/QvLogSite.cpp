/*
 * Passes messages to the global logger; error returns its status even when ERR logging is off.
 */
#include "Utils/QvLogSite.h"

void QvLogSite::write(QV_LOG_LVL level, const qvUtf8String& message) const {
    g_logger.log(message, level, m_sourcePath, m_functionName);
}

QvResult QvLogSite::error(std::string_view message) const {
    log(QV_LOG_ERR, std::string(message));
    return QvResult::error(message);
}
