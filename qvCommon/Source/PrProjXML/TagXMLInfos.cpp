/*
 * Lets records check whether trace logging is active and send their trace text to the global
 * logger.
 */
#include "PrProjXML/TagXMLInfos.h"

#include "Utils/qvLogging.h"

TagXMLInfos::~TagXMLInfos() = default;

bool TagXMLInfos::isTraceActive() {
    return g_logger.isLoggingActivated(QV_LOG_TRACE);
}

void TagXMLInfos::logTrace(const qvUtf8String& message) {
    g_logger.log(message, QV_LOG_TRACE, "prprojXML_XMLInfos", "log");
}
