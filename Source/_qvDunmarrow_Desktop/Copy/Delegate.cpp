#include "Copy/Delegate.h"

#include "Copy/DM_CopyManager.h"
#include "Utils/qvLogging.h"

#include <string>

// The function names are those the engine has always logged under.
void Delegate::copyOperationWillStart(DM_CopyManager& operation) {
    if (g_logger.isLoggingActivated(QV_LOG_INFO)) {
        g_logger.log("Starting Copy", QV_LOG_INFO, __FILE__, "-[Delegate copyOperationWillStart:]");
    }
}

void Delegate::copyOperationDidFinish(DM_CopyManager& operation) {
    if (g_logger.isLoggingActivated(QV_LOG_INFO)) {
        g_logger.log("Copy End with code : " + std::to_string(operation.resultCode()), QV_LOG_INFO, __FILE__,
                     "-[Delegate copyOperationDidFinish:]");
    }
}
