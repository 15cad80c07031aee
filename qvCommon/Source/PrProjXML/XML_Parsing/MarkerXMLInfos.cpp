/*
 * Traces a marker's start in ticks, which prints -1 if none was read.
 */
#include "PrProjXML/XML_Parsing/MarkerXMLInfos.h"

#include "Utils/QvLogSite.h"

void MarkerXMLInfos::log() const {
    traceLog().log(QV_LOG_TRACE, "    - mStartTimeTicks : ", mStartTimeTicks);
}
