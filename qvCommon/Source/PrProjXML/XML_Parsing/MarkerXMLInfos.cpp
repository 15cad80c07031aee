#include "PrProjXML/XML_Parsing/MarkerXMLInfos.h"

#include <string>

void MarkerXMLInfos::log() const {
    if (isTraceActive())
        logTrace(qvUtf8String("    - mStartTimeTicks : ") + std::to_string(mStartTimeTicks));
}
