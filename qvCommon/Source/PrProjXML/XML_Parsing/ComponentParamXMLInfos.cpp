/*
 * Traces only a parameter's name and raw keyframe text, both at trace level.
 */
#include "PrProjXML/XML_Parsing/ComponentParamXMLInfos.h"

#include "Utils/QvLogSite.h"

void ComponentParamXMLInfos::log() const {
    traceLog().log(QV_LOG_TRACE, "    - Name : ", Name);
    traceLog().log(QV_LOG_TRACE, "    - KeyFrames : ", Keyframes);
}
