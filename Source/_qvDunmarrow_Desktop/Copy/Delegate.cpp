#include "Copy/Delegate.h"

#include "Copy/DM_CopyManager.h"
#include "Utils/QvLogSite.h"

#include <string>

// The function names are those the engine has always logged under.
void Delegate::copyOperationWillStart(DM_CopyManager& operation) {
    QvLogSite(__FILE__, "-[Delegate copyOperationWillStart:]").log(QV_LOG_INFO, "Starting Copy");
}

void Delegate::copyOperationDidFinish(DM_CopyManager& operation) {
    QvLogSite(__FILE__, "-[Delegate copyOperationDidFinish:]")
        .log(QV_LOG_INFO, "Copy End with code : ", operation.resultCode());
}
