#include "PrProjXML/prprojXMLAnalysisRefs.h"

namespace prprojXMLAnalysis {

const qvUtf8String& clipProjectItemKey(const ClipProjectItemXMLInfos& item) {
    return item.prProID.Size() == 0 ? item.id : item.prProID;
}

std::shared_ptr<ClipProjectItemXMLInfos> findClipProjectItem(const ProjectInfosXML& index,
                                                             const qvUtf8String& objectUID) {
    const auto found = index.clipProjectItemsInfos.find(objectUID);
    if (found == index.clipProjectItemsInfos.end())
        return nullptr;
    return std::static_pointer_cast<ClipProjectItemXMLInfos>(found->second);
}

void logAnalysis(QV_LOG_LVL level, const qvUtf8String& message, const char* function) {
    if (g_logger.isLoggingActivated(level))
        g_logger.log(message, level, "prprojXML_ProjectInfosXML", function);
}

} // namespace prprojXMLAnalysis
