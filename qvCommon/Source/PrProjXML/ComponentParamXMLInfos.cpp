/*
 * Traces a component parameter's name and keyframes when tracing is active.
 */
#include "PrProjXML/ComponentParamXMLInfos.h"

void ComponentParamXMLInfos::log() const {
    if (!isTraceActive())
        return;
    logTrace(qvUtf8String("    - Name : ") + Name);
    logTrace(qvUtf8String("    - KeyFrames : ") + Keyframes);
}
